// The barcode reader and MES agent peers against their protocols: raw bytes and HTTP framing.
#include "rawclient.h"
#include "tests/peers/mespeer.h"
#include "tests/peers/readerpeer.h"

#include <gtest/gtest.h>

using ov::peer::MesAnswer;
using ov::peer::MesPeer;
using ov::peer::ReaderAnswer;
using ov::peer::ReaderPeer;

TEST(ReaderProtocolPeer, AnswersEachStartInTurn)
{
    ReaderPeer peer;
    ASSERT_TRUE(peer.start());
    // Scripted answers are used up in the order they are added, one per start: a text, then
    // silence, then a closed connection.
    peer.addText("ABC123\r\n");
    peer.addAnswer({ReaderAnswer::Kind::Silence, ""});
    peer.addAnswer({ReaderAnswer::Kind::Close, ""});
    linetest::RawClient c(peer.port());
    ASSERT_TRUE(c.ok());
    c.send("start");
    EXPECT_EQ(c.readUntil("\n"), "ABC123\r\n");
    // One start in two pieces still counts as one request; it takes the silent answer, so nothing
    // arrives within 100 ms.
    c.send("sta");
    c.send("rt");
    EXPECT_EQ(c.readFor(100), "");
    c.send("start");
    c.readFor(200);
    EXPECT_TRUE(c.closed());
    EXPECT_EQ(peer.requests(), (std::vector<std::string>{"start", "start", "start"}));

    linetest::RawClient d(peer.port());
    d.send("start");
    EXPECT_EQ(d.readUntil("NoRead"), "NoRead"); // nothing scripted
}

TEST(MesProtocolPeer, FramesRequestsAndAnswersByContentLength)
{
    MesPeer peer;
    ASSERT_TRUE(peer.start());
    peer.addAnswer({200, "{\"id\":\"abc\"}", 0, false});
    peer.addAnswer({500, "", 0, false});
    linetest::RawClient c(peer.port());
    // Eight characters: the first three go with the header and the other five in the next send.
    const std::string body = "{\"a\": 1}";
    // The body arrives in two pieces; the peer waits for all of it.
    c.send("POST /v2/logs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
           + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 3));
    c.send(body.substr(3));
    const std::string reply = c.readUntil("\"abc\"}");
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 12\r\n\r\n{\"id\":\"abc\"}");
    // Same connection as the POST, so the peer keeps it open after an answer.
    c.send("GET /v2/process_control?serial=A%2BB%26x+y&serial_type=mr_ss HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(c.readUntil("\r\n\r\n"),
              "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(peer.requests().size(), 2u);
    const ov::peer::MesRequest post = peer.requests()[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/v2/logs");
    // Header names are stored in lower case, though the request spelled it Content-Type.
    EXPECT_EQ(post.headers.at("content-type"), "application/json");
    EXPECT_EQ(post.body, body);
    const ov::peer::MesRequest get = peer.requests()[1];
    EXPECT_EQ(get.path, "/v2/process_control");
    ASSERT_EQ(get.query.size(), 2u);
    // Split at & first, decode afterwards: %26 becomes a & inside the value instead of ending it,
    // %2B a plus sign, and a bare + a space.
    EXPECT_EQ(get.query[0], (std::pair<std::string, std::string>{"serial", "A+B&x y"}));
    EXPECT_EQ(get.query[1].second, "mr_ss");
}
