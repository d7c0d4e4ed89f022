#include <gtest/gtest.h>

#include "link/request_queue.h"

namespace qm03 {
namespace {

using Result = RequestOutcome::Result;
using Req = ConverterRequest;

constexpr RequestQueue::Owner editor = 1;
constexpr RequestQueue::Owner publisher = 2;
const RequestQueue::Timing timing{};  // 400 ms for an answer, 100 ms to store a write

TEST(RequestQueue, OneRequestAtATimeInOrderOfArrival) {
    RequestQueue q;
    const auto w = q.submit(editor, Req::write(41, 14400));
    const auto r = q.submit(publisher, Req::read(29));
    EXPECT_EQ(q.place(), Req::write(41, 14400));
    EXPECT_EQ(q.place(), std::nullopt) << "the slot is taken";

    EXPECT_EQ(q.sent(1000), (std::vector<RequestOutcome>{{editor, w, Req::write(41, 14400), Result::Sent, 0}}));
    EXPECT_EQ(q.place(), std::nullopt) << "the converter is given time to store the value";
    EXPECT_TRUE(q.expire(1099, timing).empty());
    EXPECT_EQ(q.place(), std::nullopt);
    q.expire(1100, timing);
    EXPECT_EQ(q.place(), Req::read(29));

    q.sent(1110);
    EXPECT_TRUE(q.answered(30, 7).empty()) << "another address does not answer it";
    EXPECT_EQ(q.answered(29, 42), (std::vector<RequestOutcome>{{publisher, r, Req::read(29), Result::Answered, 42}}));
    EXPECT_TRUE(q.idle());
}

TEST(RequestQueue, ReadWantedByTwoOwnersIsAskedOnceAndAnswersBoth) {
    for (const bool alreadyOut : {false, true}) {
        SCOPED_TRACE(alreadyOut ? "the read already went out" : "the read still queued");
        RequestQueue q;
        q.submit(editor, Req::write(41, 1));
        const auto first = q.submit(publisher, Req::read(29));
        if (alreadyOut) {
            q.place();
            q.sent(0);
            q.expire(100, timing);
            ASSERT_EQ(q.place(), Req::read(29));
            q.sent(110);
        }
        const auto second = q.submit(editor, Req::read(29));
        EXPECT_EQ(q.waiting(), alreadyOut ? 1u : 2u);
        if (!alreadyOut) {
            q.place();
            q.sent(0);
            q.expire(100, timing);
            ASSERT_EQ(q.place(), Req::read(29));
            q.sent(110);
        }
        EXPECT_EQ(q.answered(29, 42), (std::vector<RequestOutcome>{{publisher, first, Req::read(29), Result::Answered, 42},
                                                                   {editor, second, Req::read(29), Result::Answered, 42}}));
        EXPECT_TRUE(q.idle());
    }
}

TEST(RequestQueue, AReadBackIsNeverAnsweredByAReadFromBeforeTheWrite) {
    RequestQueue q;
    q.submit(publisher, Req::read(41));
    q.submit(editor, Req::write(41, 14400));
    q.submit(editor, Req::read(41));
    EXPECT_EQ(q.waiting(), 3u);
    // Nor by the read still out when the write was queued.
    RequestQueue out;
    out.submit(publisher, Req::read(41));
    out.place();
    out.sent(0);
    out.submit(editor, Req::write(41, 14400));
    out.submit(editor, Req::read(41));
    EXPECT_EQ(out.waiting(), 3u);
}

TEST(RequestQueue, ALostAnswerFreesTheConverterAfterItsWait) {
    RequestQueue q;
    const auto lost = q.submit(editor, Req::read(30));
    q.submit(editor, Req::read(31));
    q.place();
    q.sent(5000);
    EXPECT_TRUE(q.expire(5399, timing).empty());
    EXPECT_EQ(q.place(), std::nullopt);
    EXPECT_EQ(q.expire(5400, timing), (std::vector<RequestOutcome>{{editor, lost, Req::read(30), Result::NoAnswer, 0}}));
    EXPECT_EQ(q.place(), Req::read(31));
    EXPECT_TRUE(q.answered(30, 1).empty()) << "a late answer to the given-up read answers nothing";
}

TEST(RequestQueue, AnOwnerThatWentAwayHearsNothingAndItsOwnRequestsAreDropped) {
    RequestQueue q;
    q.submit(editor, Req::read(30));
    const auto shared = q.submit(publisher, Req::read(29));
    q.submit(editor, Req::read(29));
    q.submit(editor, Req::write(41, 1));
    q.dropOwner(editor);
    EXPECT_EQ(q.waiting(), 1u);
    EXPECT_EQ(q.place(), Req::read(29));
    q.sent(0);
    EXPECT_EQ(q.answered(29, 42), (std::vector<RequestOutcome>{{publisher, shared, Req::read(29), Result::Answered, 42}}));
}

TEST(RequestQueue, AbandonTellsEveryWaitingOwnerAndEmptiesTheQueue) {
    RequestQueue q;
    const auto inSlot = q.submit(editor, Req::read(30));
    const auto queued = q.submit(publisher, Req::read(29));
    q.place();
    EXPECT_EQ(q.abandon(), (std::vector<RequestOutcome>{{editor, inSlot, Req::read(30), Result::NoAnswer, 0},
                                                        {publisher, queued, Req::read(29), Result::NoAnswer, 0}}));
    EXPECT_TRUE(q.idle());
    EXPECT_TRUE(q.sent(10).empty()) << "the slot's request may still go out; nobody waits for it";
    q.submit(editor, Req::read(31));
    EXPECT_EQ(q.place(), Req::read(31));
}

TEST(RequestQueue, PlaceInSlotBuildsTheRequestFrames) {
    ConverterRecord r;
    placeInSlot(r, Req::read(29));
    EXPECT_EQ(std::vector<i64>(r.TrameBufferEmission.begin(), r.TrameBufferEmission.begin() + 4),
              (std::vector<i64>{29, 0, 10, 13}));
    placeInSlot(r, Req::write(41, 14400));
    EXPECT_EQ(std::vector<i64>(r.TrameBufferEmission.begin(), r.TrameBufferEmission.begin() + 6),
              (std::vector<i64>{41, 2, 56, 64, 10, 13}));
    EXPECT_TRUE(r.emissionRequest);
}

}  // namespace
}  // namespace qm03
