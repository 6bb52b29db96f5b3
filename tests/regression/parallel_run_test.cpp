// A whole run under mpirun against the same run on one process: the
// bundled example project is copied twice, run once as `veldra run` and
// once as `mpirun -n 2 veldra run`; both end with the same status and write
// the same files, whose values agree within the solver's tolerance.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "compare.h"
#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file()) files.insert(fs::relative(item.path(), folder).string());
    return files;
}

// An array file begins with "BINARY  " packed into two little-endian words,
// the first character in the highest byte of its word.
bool isArrayFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::reverse(head.begin(), head.begin() + 4);
    std::reverse(head.begin() + 4, head.end());
    return in && head == "BINARY  ";
}

regression::FileCheck checkOf(const fs::path& folder, const std::string& file) {
    regression::FileCheck check;
    check.file = file;
    // Heads that agree within the solver's tolerance; what the run writes
    // about itself (clock times, dates, the compiler, the folder it ran in,
    // which the graph files and their messages name) is left out.
    check.tolerance = {1e-6, 1e-6};
    const std::string extension = fs::path(file).extension().string();
    if (extension == ".dbf" || extension == ".DBF") {
        check.kind = regression::Kind::Dbase;
    } else if (isArrayFile(folder / file)) {
        check.kind = regression::Kind::ArrayFile;
    } else {
        check.kind = regression::Kind::Text;
        check.masks = {"Version [0-9]+\\.[0-9.]+", "Protocol from [0-9.]+", "Return: [0-9:]+", "Time: +[0-9.]+ s",
                       "calculation time: +[0-9]+ s", "[0-9]+\\.[0-9]+ +[0-9]+\\.[0-9]+$",
                       "[^ ]*/example/ganglin[eb]/[a-z0-9_]+\\.lin", "\\*file: .*"};
    }
    return check;
}

// Ends the project's run at the given date (the value of the control
// table's "#end" row): the first months carry every kind of solve the whole
// year does, in a fraction of its time.
void endRunAt(const fs::path& project, const std::string& date) {
    const fs::path table = project / "talveron" / "example" / "data" / "example.dbf";
    DBFHandle dbf = DBFOpen(table.string().c_str(), "r+b");
    ASSERT_NE(dbf, nullptr) << table;
    bool found = false;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        if (std::string(DBFReadStringAttribute(dbf, r, 0)).rfind("#end", 0) != 0) continue;
        // The field's width, right-aligned as the project's writer gives it.
        int width = 0;
        DBFGetFieldInfo(dbf, 2, nullptr, &width, nullptr);
        std::string text = date;
        if (DBFGetNativeFieldType(dbf, 2) == 'N' && static_cast<int>(text.size()) < width)
            text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
        ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, r, 2, text.data()));
        found = true;
    }
    // The result mask switched off: its every row lies after the new end,
    // and a mask without a row in the run is refused.
    const int switched = DBFGetFieldIndex(dbf, "JNR");
    ASSERT_GE(switched, 0) << table;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        if (std::string(DBFReadStringAttribute(dbf, r, 0)).rfind("#rmask", 0) != 0) continue;
        std::string off = "n";
        ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, r, switched, off.data()));
    }
    DBFClose(dbf);
    ASSERT_TRUE(found) << table;
}

}  // namespace

TEST(ParallelRun, WritesTheFilesOfARunOnOneProcess) {
    TestFolder folder("parallel");
    const fs::path alone = folder.path() / "alone", shared = folder.path() / "shared";
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, alone);
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, shared);
    for (const fs::path& project : {alone, shared}) endRunAt(project, "20190401");
    const std::vector<std::string> mpi = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
                                          "ASAN_OPTIONS=detect_leaks=0"};
    // The two runs are independent of each other: they run side by side.
    std::string error, errorShared;
    int statusShared = -1;
    std::thread sharedRun([&] {
        statusShared = regression::runProgram({MPIEXEC_PROGRAM, "-n", "2", "--oversubscribe", VELDRA_PROGRAM, "run"},
                                              shared, folder.path() / "shared.txt", errorShared, mpi);
    });
    const int statusAlone = regression::runProgram({VELDRA_PROGRAM, "run"}, alone, folder.path() / "alone.txt", error);
    sharedRun.join();
    ASSERT_NE(statusAlone, -1) << error;
    ASSERT_NE(statusShared, -1) << errorShared;
    ASSERT_EQ(statusAlone, 0) << fileContent(folder.path() / "alone.txt");
    EXPECT_EQ(statusShared, statusAlone) << fileContent(folder.path() / "shared.txt");

    const std::set<std::string> files = filesBelow(alone);
    EXPECT_EQ(filesBelow(shared), files);
    for (const std::string& file : files) {
        if (!fs::exists(shared / file)) continue;
        const regression::Outcome difference =
            regression::compareFiles(checkOf(alone, file), alone / file, shared / file);
        EXPECT_FALSE(difference.has_value()) << regression::describe(*difference);
    }
}
