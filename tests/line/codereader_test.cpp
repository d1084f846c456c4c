// The barcode reader's configuration section.
#include "line/codereader.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(CodeReader, SectionAppliesPresentMembersAndReadsWrongTypesAsEmpty)
{
    // The reader is one shared instance, so this first check only holds if nothing before it in
    // the process has changed the section.
    codeReader* r = codeReader::ins();
    EXPECT_EQ(r->toJson(),
              (QJsonObject{{"address", "127.0.0.1"}, {"port", 2002}, {"traceCheck", false}, {"codeLight", 0.0}}));

    QSignalSpy port(r, &codeReader::portChanged);
    QSignalSpy address(r, &codeReader::addressChanged);
    // The absent members, address and traceCheck, keep their values, and the equal port 2002 emits
    // no signal.
    r->fromJson(QJsonObject{{"port", 2002}, {"codeLight", 55.5}});
    EXPECT_EQ(port.count(), 0); // unchanged value
    EXPECT_EQ(address.count(), 0);
    EXPECT_EQ(r->codeLight(), 55.5);
    EXPECT_EQ(r->address(), QStringLiteral("127.0.0.1"));

    // Nothing is converted: the string "2002" reads as 0 and the number 1 as false.
    r->fromJson(QJsonObject{{"address", 5}, {"port", "2002"}, {"traceCheck", 1}, {"codeLight", "x"}});
    EXPECT_EQ(r->toJson(), (QJsonObject{{"address", ""}, {"port", 0}, {"traceCheck", false}, {"codeLight", 0.0}}));
    EXPECT_EQ(port.count(), 1);
    EXPECT_EQ(address.count(), 1);

    r->fromJson(QJsonObject{{"address", "10.0.0.9"}, {"port", 3000}, {"traceCheck", true}, {"codeLight", 12}});
    EXPECT_EQ(r->toJson(),
              (QJsonObject{{"address", "10.0.0.9"}, {"port", 3000}, {"traceCheck", true}, {"codeLight", 12.0}}));
    // Puts the starting values back, because the instance outlives the test.
    r->fromJson(QJsonObject{{"address", "127.0.0.1"}, {"port", 2002}, {"traceCheck", false}, {"codeLight", 0}});
}
