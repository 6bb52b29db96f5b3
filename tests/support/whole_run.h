// A whole run of the built engine for a test suite: Project::write(folder)
// writes the project, and the program runs once on it before the suite's
// tests, in a temporary folder named after Project::kFolder that stays for
// a look when a test failed. status_ is the program's exit status.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "example/runprogram.h"
#include "store_fixture.h"
#include "whole_run_project.h"

namespace wholerun {

template <typename Project>
class Suite : public StoreFixture {
  protected:
    static void SetUpTestSuite() {
        folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            (std::string(Project::kFolder) + "_" + std::to_string(::getpid())));
        std::filesystem::remove_all(*folder_);
        ASSERT_TRUE(Project::write(*folder_));
        std::string error;
        status_ = regression::runProgram({VELDRA_PROGRAM, "run"}, *folder_, *folder_ / "console.txt", error);
        ASSERT_EQ(error, "");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (folder_ != nullptr && suite != nullptr && !suite->Failed()) std::filesystem::remove_all(*folder_, ec);
        delete folder_;
        folder_ = nullptr;
    }
    static std::filesystem::path folder() { return *folder_; }
    static std::string console() { return readFile(folder() / "console.txt"); }

    static inline std::filesystem::path* folder_ = nullptr;
    static inline int status_ = -1;
};

}  // namespace wholerun
