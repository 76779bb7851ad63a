// Answers from the view: taken only for the prompt that waits, of a kind it takes, once.
#include <gtest/gtest.h>

#include <poll.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cadhost/io/outside_answers.h"

namespace cadhost {
namespace {

using Kind = OutsideAnswer::Kind;

// Fills in both corners whatever the kind, so the tests also show that a point or a cancel ignores
// the second one. The first corner has more digits than a double can hold at that size.
OutsideAnswer answerFor(Kind kind, std::uint64_t serial) {
  return {kind, 3520100.1234567891, 5800200.000000001, -0.5, 1e-7, serial};
}

// The timeout of 0 makes poll report the present state without waiting. The default argument is
// evaluated at each call.
bool readable(int descriptor = outsideAnswerDescriptor()) {
  pollfd fd{descriptor, POLLIN, 0};
  return ::poll(&fd, 1, 0) == 1;
}

struct Case {
  Wanted wanted;
  Kind kind;
  bool taken;
};

TEST(OutsideAnswers, TakenOnlyByAPromptThatTakesThatKind) {
  const Case cases[] = {
      {Wanted::point, Kind::point, true},      {Wanted::point, Kind::cancel, true},
      {Wanted::point, Kind::window, false},    {Wanted::object, Kind::point, true},
      {Wanted::object, Kind::crossing, false}, {Wanted::objects, Kind::window, true},
      {Wanted::objects, Kind::crossing, true}, {Wanted::objects, Kind::point, true},
      {Wanted::text, Kind::point, false},      {Wanted::text, Kind::cancel, false},
  };
  // Each round opens a prompt, offers a stale and then a current answer, and checks that
  // descriptor, prompt state and taken answer agree. The prompt ends with the loop body.
  for (const Case& c : cases) {
    // Puts the prompt and the answer kind into one number for the failure message.
    SCOPED_TRACE(static_cast<int>(c.wanted) * 10 + static_cast<int>(c.kind));
    const WaitingFor waiting(c.wanted);
    const std::uint64_t serial = waitingPrompt().serial;
    // Offered first on purpose: a refused answer must not use up the prompt, or the next offer
    // would fail.
    EXPECT_FALSE(offerAnswer(answerFor(c.kind, serial - 1))); // an earlier prompt's
    EXPECT_EQ(offerAnswer(answerFor(c.kind, serial)), c.taken);
    EXPECT_EQ(readable(), c.taken);
    EXPECT_EQ(waitingPrompt().answered, c.taken);
    EXPECT_EQ(takeOutsideAnswer().has_value(), c.taken);
    // Taking the answer must also quiet the descriptor, or a loop polling it would wake again for
    // nothing.
    EXPECT_FALSE(readable());
  }
}

// A point writes the first corner only; window and crossing put W or C before both corners, and a
// cancel carries no text. Near 3.5 million neighbouring doubles lie about 4.7e-10 apart, so the
// tenth decimal of 3520100.1234567891 is not needed to read the same number back.
TEST(OutsideAnswers, AnAnswerIsTheLineAUserWouldTypeExactly) {
  const struct {
    Kind kind;
    bool cancelled;
    const char* text;
  } cases[] = {
      {Kind::point, false, "3520100.123456789,5800200.000000001"},
      {Kind::window, false, "W 3520100.123456789,5800200.000000001 -0.5,1e-07"},
      {Kind::crossing, false, "C 3520100.123456789,5800200.000000001 -0.5,1e-07"},
      {Kind::cancel, true, ""},
  };
  for (const auto& c : cases) {
    const WaitingFor waiting(Wanted::objects);
    ASSERT_TRUE(offerAnswer(answerFor(c.kind, waitingPrompt().serial)));
    const auto line = takeOutsideAnswer();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->cancelled, c.cancelled);
    EXPECT_EQ(line->text, c.text);
  }
  // The shortest text that reads back to the very same numbers.
  EXPECT_EQ(std::strtod("3520100.123456789", nullptr), 3520100.1234567891);
  // Compared exactly, not within a tolerance, because the text must lose nothing.
  EXPECT_EQ(std::strtod("5800200.000000001", nullptr), 5800200.000000001);
}

TEST(OutsideAnswers, APromptIsAnsweredOnce) {
  const WaitingFor waiting(Wanted::point);
  const std::uint64_t serial = waitingPrompt().serial;
  EXPECT_TRUE(offerAnswer(answerFor(Kind::point, serial)));
  EXPECT_FALSE(offerAnswer(answerFor(Kind::point, serial)));
  // Even a cancel comes too late once the prompt has its answer.
  EXPECT_FALSE(offerAnswer(answerFor(Kind::cancel, serial)));
  EXPECT_TRUE(takeOutsideAnswer());
  EXPECT_FALSE(takeOutsideAnswer());
}

TEST(OutsideAnswers, WhatNoReadTookGoesWithItsPrompt) {
  std::uint64_t outer = 0;
  {
    const WaitingFor waiting(Wanted::point);
    outer = waitingPrompt().serial;
    {
      // A transparent command's prompt in between: answered, then left without a read.
      const WaitingFor inner(Wanted::objects);
      // Leaves an answer pending as the inner prompt ends; it must not be read as the reply to the
      // outer one.
      EXPECT_TRUE(offerAnswer(answerFor(Kind::window, waitingPrompt().serial)));
    }
    EXPECT_FALSE(readable());
    EXPECT_FALSE(takeOutsideAnswer());
    // The outer prompt waits again, under a serial of its own.
    EXPECT_EQ(waitingPrompt().wanted, Wanted::point);
    // The new serial makes an answer addressed to the outer prompt before the interruption stale,
    // as the next line shows.
    EXPECT_NE(waitingPrompt().serial, outer);
    EXPECT_FALSE(offerAnswer(answerFor(Kind::point, outer)));
    EXPECT_TRUE(offerAnswer(answerFor(Kind::point, waitingPrompt().serial)));
  }
  // With no prompt object left the state is back at text, which takes no outside answer.
  EXPECT_EQ(waitingPrompt().wanted, Wanted::text);
  EXPECT_FALSE(takeOutsideAnswer());
}

// Three jobs are posted from a second thread and must wait until the main thread takes an answer
// or runs the work itself.
TEST(OutsideAnswers, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrderBeforeTheAnswer) {
  const WaitingFor waiting(Wanted::point);
  const std::thread::id main = std::this_thread::get_id();
  std::vector<int> ran;
  bool onMain = true;
  std::thread poster([&] {
    for (int k = 0; k < 3; ++k)
      postMainThreadWork([&ran, &onMain, main, k] {
        // The jobs push to ran without a lock; this holds because they run on the main thread,
        // after the poster has been joined.
        ran.push_back(k);
        onMain = onMain && std::this_thread::get_id() == main;
      });
  });
  poster.join();
  // Posting only queues the jobs: the poster has finished, yet none has run.
  EXPECT_TRUE(ran.empty());
  // Any wait wakes for it, for a key as for a line, and a prompt that comes and goes meanwhile
  // does not lose it; no answer waits for it.
  { const WaitingFor inner(Wanted::objects); }
  EXPECT_TRUE(readable(postedWorkDescriptor()));
  // Posted work signals a descriptor of its own, so it is not mistaken for an answer.
  EXPECT_FALSE(readable());
  ASSERT_TRUE(offerAnswer(answerFor(Kind::point, waitingPrompt().serial)));
  // This one call both runs the queued jobs and returns the answer.
  const auto line = takeOutsideAnswer();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(line);
  EXPECT_FALSE(readable());
  EXPECT_FALSE(readable(postedWorkDescriptor()));
  // Work alone, run as a key is waited for.
  postMainThreadWork([&ran] { ran.push_back(3); });
  EXPECT_TRUE(readable(postedWorkDescriptor()));
  // Runs the queue without an answer being offered or taken.
  runMainThreadWork();
  EXPECT_EQ(ran.back(), 3);
  EXPECT_FALSE(readable(postedWorkDescriptor()));
}

TEST(OutsideAnswers, AWaitTellsItsBeginningAndEnd) {
  std::vector<std::string> told;
  setIdleListeners([&] { told.push_back("begins"); }, [&] { told.push_back("ends"); });
  {
    const WaitingIdle idle;
    told.push_back("waits");
  }
  // Clears the listeners, which hold a reference to the local told. The wait after it must add
  // nothing, so the list stays at three entries.
  setIdleListeners({}, {});
  { const WaitingIdle idle; }
  EXPECT_EQ(told, (std::vector<std::string>{"begins", "waits", "ends"}));
}

} // namespace
} // namespace cadhost
