#pragma once
// The marking thread's process kinds over the real card link: two card peers with their
// stages (moves end at once, buffers execute quickly), the single-card manager on card 1's
// channel, a sped-up clock and the settings the kinds read put back after each test.

#include "common/testsupport.h"
#include "marking/kmarkprocess.h"
#include "markscanfixture.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marktest {

using Strings = std::vector<std::string>;

// A copy of `list` with entry i set to v.
template <class L, class V>
L with(L list, int i, V v)
{
    list[i] = v;
    return list;
}

class MarkRunPeer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The requests card n received, without link protocol and without the polls of buffer
    // levels and motor flags.
    Strings sent(int n) const;
    // The lines of a galvo or motion buffer of card n.
    Strings buffer(int n, ov::peer::CardStage::Buffer b) const { return stages[n - 1]->bufferLines(b); }
    // The requests of card n that start with `prefix`.
    Strings starting(int n, const std::string& prefix) const;
    void clearRecords();

    ov::peer::CardPeer peers[2];
    std::unique_ptr<ov::peer::CardStage> stages[2];
    std::unique_ptr<ov::test::TempAppDir> app;
    KMarkProcess proc;
    LogCapture log;

private:
    std::optional<ov::test::CardLinkInApp> m_cardLink;
};

// Index of the first element equal to `s` at or after `from`; -1 when none.
int indexOf(const Strings& list, const std::string& s, int from = 0);
int count(const Strings& list, const std::string& s);
// The elements that start with `prefix`.
Strings withPrefix(const Strings& list, const std::string& prefix);

} // namespace marktest
