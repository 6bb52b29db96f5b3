// The protocol through which the processes of an MPI run share the
// multigrid solves: the first process runs the program and tells the others
// what to do next by a command that all of them receive; each command is
// followed by the same collective steps on every process. The rows and
// vectors go out from the first process in blocks of consecutive rows (the
// same split as the loops shared among threads), the solution comes back to
// it. The helping processes keep their solvers by number until the first
// process ends.
#include <petscksp.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "amgcl_internal.h"

namespace AMGCL::petsc {

namespace {

enum Command : int64_t { kFinish = 0, kSetUp = 1, kSolve = 2, kReport = 3, kDestroy = 4, kUpdate = 5 };

struct Header {
    int64_t command = kFinish;
    int64_t id = 0;
    int64_t n = 0;
    int64_t symmetric = 0;
    int64_t relaxation = 0;
    int64_t maxIterations = 0;
    int64_t optionBytes = 0;
    double tolerance = 0.0;
};

// The first process sends a command and waits until every process has it;
// the others wait for one without keeping a core busy.
// MPI's non-blocking collectives keep what they take until the process ends.
void sendCommand(Header header) {
    MpiHoldings holdings;
    MPI_Request request;
    MPI_Ibcast(&header, sizeof header, MPI_BYTE, 0, PETSC_COMM_WORLD, &request);
    MPI_Wait(&request, MPI_STATUS_IGNORE);
}

Header receiveCommand() {
    MpiHoldings holdings;
    Header header;
    MPI_Request request;
    MPI_Ibcast(&header, sizeof header, MPI_BYTE, 0, PETSC_COMM_WORLD, &request);
    for (;;) {
        int done = 0;
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done) return header;
        const timespec pause{0, 200000};
        nanosleep(&pause, nullptr);
    }
}

// The first row of a process: blocks of equal size, the first n mod size
// blocks one row larger, as the loops shared among threads split.
PetscInt firstRow(int64_t n, int rank, int size) {
    return static_cast<PetscInt>(PARALLEL::partBegin(static_cast<size_t>(n), size, rank));
}

void takeOwnRows(Solver* s) {
    s->first = firstRow(s->n, g_world.rank, g_world.size);
    s->owned = firstRow(s->n, g_world.rank + 1, g_world.size) - s->first;
}

// The options as one text: name and value, each ended by a zero byte.
std::string optionText(const Setup& setup) {
    std::string text;
    for (const auto& [name, value] : setup.options) {
        text += name;
        text.push_back('\0');
        text += value;
        text.push_back('\0');
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> optionsOfText(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> options;
    size_t at = 0;
    while (at < text.size()) {
        const size_t nameEnd = text.find('\0', at);
        if (nameEnd == std::string::npos) break;
        const size_t valueEnd = text.find('\0', nameEnd + 1);
        if (valueEnd == std::string::npos) break;
        options.emplace_back(text.substr(at, nameEnd - at), text.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        at = valueEnd + 1;
    }
    return options;
}

// The number of rows and the first row of every process's block.
std::pair<std::vector<int>, std::vector<int>> rowBlocks(int64_t n) {
    const int size = g_world.size;
    std::vector<int> counts(static_cast<size_t>(size)), firsts(static_cast<size_t>(size));
    for (int p = 0; p < size; ++p) {
        firsts[static_cast<size_t>(p)] = static_cast<int>(firstRow(n, p, size));
        counts[static_cast<size_t>(p)] =
            static_cast<int>(firstRow(n, p + 1, size)) - firsts[static_cast<size_t>(p)];
    }
    return {counts, firsts};
}

// Every process receives its block of rows: row starts counted from its
// first entry, global column numbers and values.
struct RowBlock {
    PARALLEL::Buffer<PetscInt> starts;
    PARALLEL::Buffer<PetscInt> columns;
    PARALLEL::Buffer<PetscScalar> values;
};

// Parts of an array of the first process go to the other processes, all
// at once, so that each takes its part while the others take theirs (one
// collective scatter would hand them out one after another); counts and
// firsts are in elements. The first process copies its own part. The
// requests are completed by the caller.
void postScatter(const void* whole, const std::vector<int>& counts, const std::vector<int>& firsts,
                 void* mine, MPI_Datatype type, size_t bytes, int tag, std::vector<MPI_Request>& requests) {
    const size_t me = static_cast<size_t>(g_world.rank);
    if (firstProcess()) {
        const char* from = static_cast<const char*>(whole);
        for (size_t p = 1; p < counts.size(); ++p) {
            if (counts[p] == 0) continue;
            requests.emplace_back();
            MPI_Isend(from + static_cast<size_t>(firsts[p]) * bytes, counts[p], type, static_cast<int>(p),
                      tag, PETSC_COMM_WORLD, &requests.back());
        }
        if (counts[0] > 0)
            std::memcpy(mine, from + static_cast<size_t>(firsts[0]) * bytes,
                        static_cast<size_t>(counts[0]) * bytes);
    } else if (counts[me] > 0) {
        requests.emplace_back();
        MPI_Irecv(mine, counts[me], type, 0, tag, PETSC_COMM_WORLD, &requests.back());
    }
}

// The parts come back to the first process, all at once.
void postGather(const void* mine, const std::vector<int>& counts, const std::vector<int>& firsts, void* whole,
                MPI_Datatype type, size_t bytes, int tag, std::vector<MPI_Request>& requests) {
    const size_t me = static_cast<size_t>(g_world.rank);
    if (firstProcess()) {
        char* to = static_cast<char*>(whole);
        for (size_t p = 1; p < counts.size(); ++p) {
            if (counts[p] == 0) continue;
            requests.emplace_back();
            MPI_Irecv(to + static_cast<size_t>(firsts[p]) * bytes, counts[p], type, static_cast<int>(p), tag,
                      PETSC_COMM_WORLD, &requests.back());
        }
        if (counts[0] > 0)
            std::memcpy(to + static_cast<size_t>(firsts[0]) * bytes, mine,
                        static_cast<size_t>(counts[0]) * bytes);
    } else if (counts[me] > 0) {
        requests.emplace_back();
        MPI_Isend(mine, counts[me], type, 0, tag, PETSC_COMM_WORLD, &requests.back());
    }
}

void completeAll(std::vector<MPI_Request>& requests) {
    MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE);
    requests.clear();
}

enum Tag : int { kRowStartsTag = 11, kColumnsTag = 12, kValuesTag = 13, kVectorTag = 14 };

// The number of entries and the first entry of every process's block of
// rows, from the row starts of the first process; every process learns the
// counts.
std::pair<std::vector<int>, std::vector<int>> entryBlocks(const Solver* s) {
    const int size = g_world.size;
    const auto [rowCounts, rowFirsts] = rowBlocks(s->n);
    std::vector<int> entryCounts(static_cast<size_t>(size)), entryFirsts(static_cast<size_t>(size));
    for (int p = 0; firstProcess() && p < size; ++p) {
        const PetscInt begin = rowFirsts[static_cast<size_t>(p)],
                       end = begin + rowCounts[static_cast<size_t>(p)];
        entryFirsts[static_cast<size_t>(p)] = static_cast<int>(s->rowData()[begin]);
        entryCounts[static_cast<size_t>(p)] = static_cast<int>(s->rowData()[end] - s->rowData()[begin]);
    }
    MPI_Bcast(entryCounts.data(), size, MPI_INT, 0, PETSC_COMM_WORLD);
    return {entryCounts, entryFirsts};
}

RowBlock scatterRows(const Solver* s) {
    const auto [rowCounts, rowFirsts] = rowBlocks(s->n);
    const auto [entryCounts, entryFirsts] = entryBlocks(s);
    const int entries = entryCounts[static_cast<size_t>(g_world.rank)];
    RowBlock block;
    block.starts.resize(static_cast<size_t>(s->owned) + 1);
    block.columns.resize(static_cast<size_t>(entries));
    block.values.resize(static_cast<size_t>(entries));
    std::vector<MPI_Request> requests;
    postScatter(s->rowData(), rowCounts, rowFirsts, block.starts.data(), MPIU_INT, sizeof(PetscInt),
                kRowStartsTag, requests);
    postScatter(s->columnData(), entryCounts, entryFirsts, block.columns.data(), MPIU_INT, sizeof(PetscInt),
                kColumnsTag, requests);
    postScatter(s->valueData(), entryCounts, entryFirsts, block.values.data(), MPIU_SCALAR,
                sizeof(PetscScalar), kValuesTag, requests);
    completeAll(requests);
    const PetscInt offset = s->owned > 0 ? block.starts[0] : 0;
    for (PetscInt i = 0; i < s->owned; ++i) block.starts[static_cast<size_t>(i)] -= offset;
    block.starts[static_cast<size_t>(s->owned)] = entries;
    return block;
}

// The block's rows split at the columns this process owns, keeping the
// order of each row.
SplitRows splitRows(const RowBlock& block, PetscInt first, PetscInt owned) {
    SplitRows split;
    const size_t rows = static_cast<size_t>(owned);
    split.ownStarts.resize(rows + 1);
    split.otherStarts.resize(rows + 1);
    split.before.resize(rows);
    size_t own = 0, other = 0;
    for (const PetscInt c : block.columns) {
        if (c >= first && c < first + owned) {
            ++own;
        } else {
            ++other;
        }
    }
    split.ownColumns.resize(own);
    split.ownValues.resize(own);
    split.otherColumns.resize(other);
    split.otherValues.resize(other);
    own = other = 0;
    for (size_t i = 0; i < rows; ++i) {
        split.ownStarts[i] = static_cast<PetscInt>(own);
        split.otherStarts[i] = static_cast<PetscInt>(other);
        for (PetscInt e = block.starts[i]; e < block.starts[i + 1]; ++e) {
            const PetscInt c = block.columns[static_cast<size_t>(e)];
            if (c >= first && c < first + owned) {
                split.ownColumns[own] = c - first;
                split.ownValues[own++] = block.values[static_cast<size_t>(e)];
            } else {
                split.otherColumns[other] = c;
                split.otherValues[other++] = block.values[static_cast<size_t>(e)];
            }
        }
        // Sorted by column, a row holds the columns left of this process's
        // first, then its own, then those right of them.
        PetscInt left = 0;
        for (PetscInt e = split.otherStarts[i]; e < static_cast<PetscInt>(other); ++e)
            if (split.otherColumns[static_cast<size_t>(e)] < first) ++left;
        split.before[i] = left;
    }
    split.ownStarts[rows] = static_cast<PetscInt>(own);
    split.otherStarts[rows] = static_cast<PetscInt>(other);
    return split;
}

// The last number given to a solver.
int64_t g_lastId = 0;

}  // namespace

void scatterVector(std::span<const double> whole, Vec v, int64_t n) {
    const auto [counts, firsts] = rowBlocks(n);
    PetscScalar* local = nullptr;
    VecGetArray(v, &local);
    std::vector<MPI_Request> requests;
    postScatter(whole.data(), counts, firsts, local, MPIU_SCALAR, sizeof(PetscScalar), kVectorTag, requests);
    completeAll(requests);
    VecRestoreArray(v, &local);
}

void gatherVector(Vec v, std::span<double> whole, int64_t n) {
    const auto [counts, firsts] = rowBlocks(n);
    const PetscScalar* local = nullptr;
    VecGetArrayRead(v, &local);
    std::vector<MPI_Request> requests;
    postGather(local, counts, firsts, whole.data(), MPIU_SCALAR, sizeof(PetscScalar), kVectorTag, requests);
    completeAll(requests);
    VecRestoreArrayRead(v, &local);
}

// Whether every process succeeded: the processes agree, so that a failure
// on one of them fails the solver on all.
bool allSucceeded(bool ok) {
    if (!shared()) return ok;
    int mine = ok ? 1 : 0, all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, PETSC_COMM_WORLD);
    return all == 1;
}

void shareSetUp(Solver* s) {
    const std::string text = optionText(s->setup);
    Header header;
    header.command = kSetUp;
    header.id = s->id = ++g_lastId;
    header.n = s->n;
    header.symmetric = s->symmetric ? 1 : 0;
    header.relaxation = static_cast<int64_t>(s->setup.relaxation);
    header.maxIterations = s->setup.maxIterations;
    header.tolerance = s->setup.tolerance;
    header.optionBytes = static_cast<int64_t>(text.size());
    sendCommand(header);
    MPI_Bcast(const_cast<char*>(text.data()), static_cast<int>(text.size()), MPI_CHAR, 0, PETSC_COMM_WORLD);
    s->distributed = true;
    takeOwnRows(s);
}

SplitRows distributeRows(const Solver* s) {
    // The block received is given up once it is split.
    return splitRows(scatterRows(s), s->first, s->owned);
}

namespace {

// Every process receives the new values of its block of rows, in the order
// of the entries first sent, and puts them into its split rows, which the
// matrix works on: the entries of each row left of its own columns, its own,
// then those right of them.
bool receiveValues(Solver* s, std::span<const double> values) {
    const auto [entryCounts, entryFirsts] = entryBlocks(s);
    PARALLEL::Buffer<PetscScalar> block(static_cast<size_t>(entryCounts[static_cast<size_t>(g_world.rank)]));
    std::vector<MPI_Request> requests;
    postScatter(values.data(), entryCounts, entryFirsts, block.data(), MPIU_SCALAR, sizeof(PetscScalar),
                kValuesTag, requests);
    completeAll(requests);
    Mat own = nullptr, other = nullptr;
    PetscScalar* ownValues = nullptr;
    PetscScalar* otherValues = nullptr;
    PetscErrorCode code = MatMPIAIJGetSeqAIJ(s->matrix, &own, &other, nullptr);
    // Taking the arrays tells the matrix that its values change.
    if (code == 0) code = MatSeqAIJGetArray(own, &ownValues);
    if (code == 0) code = MatSeqAIJGetArray(other, &otherValues);
    if (code == 0) {
        const SplitRows& r = s->split;
        size_t e = 0;
        for (size_t i = 0; i < static_cast<size_t>(s->owned); ++i) {
            const PetscInt otherBegin = r.otherStarts[i], otherEnd = r.otherStarts[i + 1];
            const PetscInt left = otherBegin + r.before[i];
            for (PetscInt k = otherBegin; k < left; ++k) otherValues[k] = block[e++];
            for (PetscInt k = r.ownStarts[i]; k < r.ownStarts[i + 1]; ++k) ownValues[k] = block[e++];
            for (PetscInt k = left; k < otherEnd; ++k) otherValues[k] = block[e++];
        }
    }
    if (ownValues != nullptr) MatSeqAIJRestoreArray(own, &ownValues);
    if (otherValues != nullptr) MatSeqAIJRestoreArray(other, &otherValues);
    // The assembly marks the whole matrix as changed; nothing moves in it.
    if (code == 0) code = MatAssemblyBegin(s->matrix, MAT_FINAL_ASSEMBLY);
    if (code == 0) code = MatAssemblyEnd(s->matrix, MAT_FINAL_ASSEMBLY);
    return allSucceeded(code == 0);
}

}  // namespace

bool shareUpdate(Solver* s, std::span<const double> values) {
    Header header;
    header.command = kUpdate;
    header.id = s->id;
    sendCommand(header);
    return receiveValues(s, values);
}

// A process other than the first: the solvers it helps with, by number,
// until the first process ends. Such a process runs nothing but the
// library, whose transports keep what they take until the process ends.
void serveSolves() {
    std::map<int64_t, Solver*> solvers;
    for (;;) {
        const Header header = receiveCommand();
        if (header.command == kFinish) break;
        if (header.command == kSetUp) {
            std::string text(static_cast<size_t>(header.optionBytes), '\0');
            MPI_Bcast(text.data(), static_cast<int>(text.size()), MPI_CHAR, 0, PETSC_COMM_WORLD);
            auto* s = new Solver;
            s->id = header.id;
            s->n = static_cast<int32_t>(header.n);
            s->symmetric = header.symmetric != 0;
            s->setup.relaxation = static_cast<Relaxation>(header.relaxation);
            s->setup.maxIterations = header.maxIterations;
            s->setup.tolerance = header.tolerance;
            s->setup.options = optionsOfText(text);
            s->distributed = true;
            takeOwnRows(s);
            buildHierarchy(s);
            solvers[s->id] = s;
            continue;
        }
        const auto found = solvers.find(header.id);
        if (found == solvers.end()) continue;
        Solver* s = found->second;
        if (header.command == kSolve) {
            s->setup.tolerance = header.tolerance;
            if (!makeVectors(s)) continue;
            scatterVector({}, s->b, s->n);
            scatterVector({}, s->x, s->n);
            iterate(s);
            gatherVector(s->x, {}, s->n);
        } else if (header.command == kUpdate) {
            receiveValues(s, {});
        } else if (header.command == kReport) {
            levelSizes(s);
        } else if (header.command == kDestroy) {
            destroyParts(s);
            delete s;
            solvers.erase(found);
        }
    }
    for (auto& [id, s] : solvers) {
        destroyParts(s);
        delete s;
    }
}

void releaseHelpers() {
    sendCommand(Header{});
}

namespace {

// The processes started by this process (first process) or the process
// that started this one (a helping process): the communicator between them
// and the one of all of them; empty when MPI was started otherwise.
MPI_Comm g_spawned = MPI_COMM_NULL;
MPI_Comm g_together = MPI_COMM_NULL;
bool g_ownMpi = false;

// The environment as it is: MPI's start adds the variables of its run
// time, which the programs this process starts would take for a launcher
// of their own and which the console takes for one.
std::vector<std::string> environmentNow() {
    std::vector<std::string> entries;
    for (char** e = ::environ; *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

void restoreEnvironment(const std::vector<std::string>& before) {
    std::map<std::string, std::string> wanted;
    for (const std::string& entry : before) {
        const size_t equals = entry.find('=');
        if (equals != std::string::npos) wanted[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    for (const std::string& entry : environmentNow()) {
        const std::string name = entry.substr(0, entry.find('='));
        if (!wanted.contains(name)) unsetenv(name.c_str());
    }
    for (const auto& [name, value] : wanted) {
        const char* now = std::getenv(name.c_str());
        if (now == nullptr || value != now) setenv(name.c_str(), value.c_str(), 1);
    }
}

bool startOwnMpi() {
    int initialised = 0;
    MPI_Initialized(&initialised);
    if (initialised) return false;
    const MpiStartSettings settings;
    if (MPI_Init(nullptr, nullptr) != MPI_SUCCESS) return false;
    g_ownMpi = true;
    return true;
}

std::string mpiErrorText(int code) {
    char text[MPI_MAX_ERROR_STRING];
    int length = 0;
    if (MPI_Error_string(code, text, &length) != MPI_SUCCESS) return "MPI error " + std::to_string(code);
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace

bool startHelpers(int32_t count, std::string& reason) {
    const std::vector<std::string> environment = environmentNow();
    // A process that waits for the others gives its CPU up while it polls
    // (unless the user chose otherwise): on CPUs that other work shares,
    // a process that spins keeps the one it waits for from running. The run
    // time's server and the processes it starts take the setting over.
    setenv("OMPI_MCA_mpi_yield_when_idle", "1", 0);
    const bool started = startOwnMpi();
    restoreEnvironment(environment);
    if (!started) {
        reason = "MPI could not be started";
        return false;
    }
    // The run time starts the program anew from the file it was started
    // from (a link to it names the run time's own program there).
    std::vector<char> program(4096);
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size() - 1);
    if (length <= 0) {
        reason = "the program's file is not known";
        return false;
    }
    program[static_cast<size_t>(length)] = '\0';
    std::string role(kHelperArgument);
    char* arguments[] = {role.data(), nullptr};
    // The helping processes run on the CPUs of this process's affinity, as
    // its threads would: bound by the run time, they would take CPUs of
    // the machine outside it.
    MPI_Info info;
    MPI_Info_create(&info);
    MPI_Info_set(info, "bind_to", "none");
    MPI_Comm_set_errhandler(MPI_COMM_SELF, MPI_ERRORS_RETURN);
    std::vector<int> codes(static_cast<size_t>(count - 1), MPI_SUCCESS);
    const int code = MPI_Comm_spawn(program.data(), arguments, count - 1, info, 0, MPI_COMM_SELF, &g_spawned,
                                    codes.data());
    MPI_Info_free(&info);
    restoreEnvironment(environment);
    if (code != MPI_SUCCESS) {
        g_spawned = MPI_COMM_NULL;
        reason = mpiErrorText(code);
        return false;
    }
    MPI_Intercomm_merge(g_spawned, 0, &g_together);
    PETSC_COMM_WORLD = g_together;
    return true;
}

bool joinFirstProcess() {
    if (!startOwnMpi()) return false;
    MPI_Comm_get_parent(&g_spawned);
    if (g_spawned == MPI_COMM_NULL) return false;
    MPI_Intercomm_merge(g_spawned, 1, &g_together);
    MPI_Comm_rank(g_together, &g_world.rank);
    PETSC_COMM_WORLD = g_together;
    return true;
}

void endOwnMpi() {
    if (!g_ownMpi) return;
    g_ownMpi = false;
    if (g_together != MPI_COMM_NULL) MPI_Comm_free(&g_together);
    // Left, the processes end each on its own; without it, the run time
    // can lose the first process's end.
    if (g_spawned != MPI_COMM_NULL) MPI_Comm_disconnect(&g_spawned);
    MPI_Finalize();
}

// The first process tells the others that a solve of the solver follows.
void shareSolve(const Solver* solver) {
    Header header;
    header.command = kSolve;
    header.id = solver->id;
    header.tolerance = solver->setup.tolerance;
    sendCommand(header);
}

void shareReport(const Solver* solver) {
    Header header;
    header.command = kReport;
    header.id = solver->id;
    sendCommand(header);
}

void shareDestroy(const Solver* solver) {
    Header header;
    header.command = kDestroy;
    header.id = solver->id;
    sendCommand(header);
}

}  // namespace AMGCL::petsc
