// Start-up's questions from the thread that opens the files, answered on the
// thread that waits for it.
#include "app/collection_seams.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(QuestionRelay, a_workers_questions_run_on_the_serving_thread_in_their_order)
{
    CQuestionRelay relay;
    const std::thread::id server = std::this_thread::get_id();
    std::vector<int> asked;
    std::vector<bool> answers;
    bool onServer = true;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            answers.push_back(relay.Ask([&, i] {
                onServer = onServer && std::this_thread::get_id() == server;
                asked.push_back(i);
                return i % 2 == 0;
            }));
        }
        relay.Finish();
    });
    relay.Serve(); // returns once the worker is done
    worker.join();
    EXPECT_TRUE(onServer);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
}

TEST(QuestionRelay, without_a_worker_or_after_it_finished_a_question_runs_at_once)
{
    CQuestionRelay relay;
    EXPECT_TRUE(relay.Ask([] { return true; })); // on the serving thread itself
    relay.Finish();
    bool ran = false;
    std::thread late([&] { ran = relay.Ask([] { return true; }); });
    late.join();
    EXPECT_TRUE(ran);
}

} // namespace
