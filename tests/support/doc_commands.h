// Runs the commands that a page of the documentation shows, as a reader
// types them, on a copy of the example: a sandbox with the folder of the
// repository as a reader has it after a build (the example project in
// example/, the build as build/test, the tests' folder tests/) and a home
// folder of its own (~).
//
// The commands are taken word by word, as a shell takes them, but started
// with an argument vector: words in single or double quotes, backslash
// escapes, ~ and $HOME, a glob of the current folder (*, ?), && and ; and
// one command a line (a trailing backslash continues it), "# comments",
// and the redirections > file, >> file and < file. Pipes, here-documents,
// command substitution and the shell's loops and conditions are refused
// with a message: a page shows what it asks a reader to type in these
// forms, and files to write as blocks of their own (```text write=...).
//
// The programs: veldra and talveron are the built ones; make runs the
// target the page names the way the Makefile does, with the test build in
// place of the release build (make example lays the example's finished
// run into example/, once the Makefile's recipe is checked to be the run
// of the engine in example/; make example-install runs the script of its
// recipe, which lays that run into an installation in the home folder; a target that builds or tests the whole tree
// is checked with make -n; a recipe that fails ends make with status 2, as
// make ends, after the recipe's own output); ctest lists the tests the page names (-N: the
// suite runs them itself) and must find one; tests/regression/update, which
// writes a reference into the source tree, is checked as far as the script
// checks before it writes (each case named has its case.cfg); every other
// program is looked up on PATH. Each command runs with its standard input
// from /dev/null (or the file of <), without a display, under a limit of
// 300 s, and must end with status 0 (a block's status=N option gives the
// status of its last command).
#pragma once

#include <fcntl.h>
#include <glob.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"

extern char** environ;

namespace DOCCOMMANDS {

namespace fs = std::filesystem;

// Where the programs and the example are.
struct Setup {
    fs::path sources;     // the source tree
    fs::path build;       // the test build tree
    fs::path veldra;      // the built engine
    fs::path talveron;    // the built tool box
    fs::path exampleRun;  // a finished run of the example (read only)
};

// One word of a command as the page wrote it.
struct Word {
    std::string text;
    bool tilde = false;  // an unquoted ~ at its start
    bool glob = false;   // an unquoted *, ? or [
};

struct Command {
    std::vector<Word> words;
    std::string input, output;  // the files of <, > and >>
    bool append = false;
    int line = 0;  // line within the block, from 1
};

// The commands of a script; false with the reason when it uses a form that
// the runner does not take.
inline bool parse(const std::string& script, std::vector<Command>& commands, std::string& error) {
    commands.clear();
    // Joins continued lines, keeping the line of each command's start.
    std::vector<std::pair<int, std::string>> lines;
    {
        std::istringstream in(script);
        std::string line, joined;
        int number = 0, first = 0;
        while (std::getline(in, line)) {
            ++number;
            if (joined.empty()) first = number;
            if (!line.empty() && line.back() == '\\') {
                line.pop_back();
                joined += line + " ";
                continue;
            }
            joined += line;
            lines.emplace_back(first, joined);
            joined.clear();
        }
        if (!joined.empty()) lines.emplace_back(first, joined);
    }
    for (const auto& [number, text] : lines) {
        Command command;
        command.line = number;
        Word word;
        bool inWord = false;
        enum class Redirect { None, In, Out, Append } redirect = Redirect::None;
        auto refuse = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what + " (\"" + text + "\")";
            return false;
        };
        auto endWord = [&]() {
            if (!inWord) return true;
            if (redirect == Redirect::None) {
                command.words.push_back(word);
            } else {
                if (word.glob) return refuse("a redirection to a pattern");
                const std::string target = word.text;  // ~ and $HOME are put in when run
                if (redirect == Redirect::In) {
                    command.input = target;
                } else {
                    command.output = target;
                    command.append = redirect == Redirect::Append;
                }
                redirect = Redirect::None;
            }
            word = Word{};
            inWord = false;
            return true;
        };
        auto endCommand = [&]() {
            if (!endWord()) return false;
            if (redirect != Redirect::None) return refuse("a redirection without its file");
            if (!command.words.empty()) {
                static const char* kReserved[] = {"for", "while", "until", "if", "case", "function", "{", "}"};
                for (const char* r : kReserved)
                    if (command.words.front().text == r) return refuse("the shell's \"" + std::string(r) + "\"");
                commands.push_back(command);
            }
            command = Command{};
            command.line = number;
            return true;
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\'' || c == '"') {
                const size_t end = text.find(c, i + 1);
                if (end == std::string::npos) return refuse("a quote without its end");
                std::string quoted = text.substr(i + 1, end - i - 1);
                if (c == '"') {
                    if (quoted.find('`') != std::string::npos || quoted.find("$(") != std::string::npos)
                        return refuse("command substitution");
                    std::string plain;
                    for (size_t k = 0; k < quoted.size(); ++k) {
                        if (quoted[k] == '\\' && k + 1 < quoted.size() &&
                            std::string("\"\\$`").find(quoted[k + 1]) != std::string::npos) {
                            plain += quoted[++k];
                            continue;
                        }
                        if (quoted.compare(k, 5, "$HOME") == 0 || quoted.compare(k, 7, "${HOME}") == 0) {
                            plain += "\x01";  // the home folder, put in when run
                            k += quoted[k + 1] == '{' ? 6 : 4;
                            continue;
                        }
                        if (quoted[k] == '$') return refuse("a variable other than $HOME");
                        plain += quoted[k];
                    }
                    quoted = plain;
                }
                word.text += quoted;
                inWord = true;
                i = end;
                continue;
            }
            if (c == '\\' && i + 1 < text.size()) {
                word.text += text[++i];
                inWord = true;
                continue;
            }
            if (c == ' ' || c == '\t') {
                if (!endWord()) return false;
                continue;
            }
            if (c == '#' && !inWord) break;
            if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
                if (!endCommand()) return false;
                ++i;
                continue;
            }
            if (c == ';') {
                if (!endCommand()) return false;
                continue;
            }
            if (c == '|') return refuse("a pipe");
            if (c == '&') return refuse("a command in the background");
            if (c == '`' || (c == '$' && i + 1 < text.size() && text[i + 1] == '(')) return refuse("command substitution");
            if (c == '(' || c == ')') return refuse("a subshell");
            if (c == '<' || c == '>') {
                if (!endWord()) return false;
                if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') return refuse("a here-document");
                if (c == '>' && i + 1 < text.size() && text[i + 1] == '>') {
                    redirect = Redirect::Append;
                    ++i;
                } else {
                    redirect = c == '<' ? Redirect::In : Redirect::Out;
                }
                continue;
            }
            if (c == '$') {
                if (text.compare(i, 5, "$HOME") == 0 || text.compare(i, 7, "${HOME}") == 0) {
                    word.text += "\x01";
                    i += text[i + 1] == '{' ? 6 : 4;
                    inWord = true;
                    continue;
                }
                return refuse("a variable other than $HOME");
            }
            if (c == '~' && !inWord) word.tilde = true;
            if (c == '*' || c == '?' || c == '[') word.glob = true;
            word.text += c;
            inWord = true;
        }
        if (!endCommand()) return false;
    }
    return true;
}

// A sandbox in which the commands of one page run, one block after the
// other, each in the folder and with the files the blocks before it left.
class Session {
  public:
    Session(const Setup& setup, const fs::path& sandbox) : setup_(setup), sandbox_(sandbox) {
        std::error_code ec;
        fs::remove_all(sandbox_, ec);
        repository_ = sandbox_ / "repository";
        home_ = sandbox_ / "home";
        fs::create_directories(repository_ / "build");
        fs::create_directories(home_);
        // The example's project as the repository holds it, not yet run.
        fs::copy(setup_.sources / "example", repository_ / "example", fs::copy_options::recursive, ec);
        fs::create_directory_symlink(setup_.build, repository_ / "build" / "test", ec);
        // The tests' folder, whose whole-run cases a page may lay over the example.
        fs::create_directory_symlink(setup_.sources / "tests", repository_ / "tests", ec);
        current_ = fs::canonical(repository_, ec);
        if (ec) current_ = repository_;
    }

    const fs::path& repository() const { return repository_; }
    const fs::path& home() const { return home_; }
    const fs::path& current() const { return current_; }
    // What the commands of the last block printed.
    const std::string& output() const { return output_; }
    // When the last block began: files it wrote are not older.
    fs::file_time_type blockStart() const { return start_; }

    // A path as a command takes it: ~ and $HOME, relative to the current folder.
    fs::path resolve(const std::string& path) const {
        std::string p = expand(path, path.size() > 0 && path[0] == '~');
        fs::path f(p);
        return f.is_absolute() ? f : (current_ / f).lexically_normal();
    }

    // Runs a block's commands; false with the failure's description. The
    // last command must end with expectedStatus.
    bool run(const std::string& script, int expectedStatus, std::string& failure) {
        output_.clear();
        // File times are taken from the kernel's coarse clock, a few
        // milliseconds behind the fine one.
        start_ = fs::file_time_type::clock::now() - std::chrono::milliseconds(50);
        std::vector<Command> commands;
        if (!parse(script, commands, failure)) return false;
        for (size_t k = 0; k < commands.size(); ++k) {
            const bool last = k + 1 == commands.size();
            int status = 0;
            if (!execute(commands[k], status, failure)) return false;
            const int wanted = last ? expectedStatus : 0;
            if (status != wanted) {
                failure = "line " + std::to_string(commands[k].line) + ": \"" + show(commands[k]) +
                          "\" ended with status " + std::to_string(status) + " (wanted " + std::to_string(wanted) +
                          "), its output:\n" + lastOutput_;
                return false;
            }
        }
        return true;
    }

  private:
    std::string expand(const std::string& text, bool tilde) const {
        std::string s;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\x01') {
                s += home_.string();
            } else if (i == 0 && tilde && text[0] == '~') {
                s += home_.string();
            } else {
                s += text[i];
            }
        }
        return s;
    }

    static std::string show(const Command& c) {
        std::string s;
        for (const Word& w : c.words) s += (s.empty() ? "" : " ") + w.text;
        for (char& ch : s)
            if (ch == '\x01') ch = '~';
        return s;
    }

    // The words of a command with ~, $HOME and globs put in.
    std::vector<std::string> words(const Command& c) const {
        std::vector<std::string> out;
        for (const Word& w : c.words) {
            const std::string text = expand(w.text, w.tilde);
            if (!w.glob) {
                out.push_back(text);
                continue;
            }
            const bool relative = !fs::path(text).is_absolute();
            const std::string pattern = relative ? (current_ / text).string() : text;
            glob_t found{};
            if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
                for (size_t k = 0; k < found.gl_pathc; ++k) {
                    std::string f = found.gl_pathv[k];
                    if (relative) f = fs::relative(f, current_).string();
                    out.push_back(f);
                }
            } else {
                out.push_back(text);
            }
            globfree(&found);
        }
        return out;
    }

    bool execute(const Command& command, int& status, std::string& failure) {
        std::vector<std::string> argv = words(command);
        lastOutput_.clear();
        status = 0;
        const std::string& name = argv[0];
        if (name == "cd") {
            if (argv.size() != 2) {
                failure = "line " + std::to_string(command.line) + ": cd takes one folder";
                return false;
            }
            const fs::path to = resolve(argv[1]);
            if (!fs::is_directory(to)) {
                status = 1;
                lastOutput_ = "cd: " + argv[1] + ": no such folder\n";
                output_ += lastOutput_;
                return true;
            }
            current_ = fs::canonical(to);
            return true;
        }
        if (name == "export") {
            for (size_t k = 1; k < argv.size(); ++k) {
                const size_t eq = argv[k].find('=');
                if (eq != std::string::npos) settings_[argv[k].substr(0, eq)] = argv[k].substr(eq + 1);
            }
            return true;
        }
        if (name == "make") return make(command, argv, status, failure);
        if (name == "ctest") {
            argv.insert(argv.begin() + 1, "-N");
            status = spawn(argv, command, current_);
            if (status == 0 && lastOutput_.find("Total Tests: 0") != std::string::npos) {
                lastOutput_ += "(ctest names no test)\n";
                status = 1;
            }
            return true;
        }
        // The scripts of the source tree, named from the repository's folder.
        const bool sourceScript = name.rfind("scripts/", 0) == 0 || name.rfind("tests/", 0) == 0;
        if (sourceScript && current_ != fs::canonical(repository_)) {
            status = 127;
            lastOutput_ = name + ": no such file here (" + current_.string() + ")\n";
            output_ += lastOutput_;
            return true;
        }
        if (name == "tests/regression/update") {
            if (!fs::exists(setup_.sources / name) || ::access((setup_.sources / name).c_str(), X_OK) != 0) {
                status = 1;
                lastOutput_ = name + " is no executable script of the source tree\n";
            }
            for (size_t k = 1; k < argv.size() && status == 0; ++k) {
                if (!fs::exists(setup_.sources / "tests" / "regression" / argv[k] / "case.cfg")) {
                    status = 2;
                    lastOutput_ = "no case " + argv[k] + " (tests/regression/" + argv[k] + "/case.cfg)\n";
                }
            }
            if (argv.size() < 2) status = 2;
            output_ += lastOutput_;
            return true;
        }
        if (name.rfind("build/release/", 0) == 0 || name.find("/build/release/") != std::string::npos) {
            failure = "line " + std::to_string(command.line) + ": \"" + name +
                      "\": a page names the installed programs (veldra, talveron) or make's targets";
            return false;
        }
        if (name == "veldra") argv[0] = setup_.veldra.string();
        if (name == "talveron") argv[0] = setup_.talveron.string();
        if (name.rfind("scripts/", 0) == 0) argv[0] = (setup_.sources / name).string();
        status = spawn(argv, command, current_);
        return true;
    }

    // The recipe lines of a target of the Makefile, tabs removed.
    std::vector<std::string> recipe(const std::string& target) const {
        std::ifstream in(setup_.sources / "Makefile");
        std::vector<std::string> lines;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (inside) {
                if (!line.empty() && line[0] == '\t') {
                    lines.push_back(line.substr(1));
                    continue;
                }
                break;
            }
            if (line.rfind(target + ":", 0) == 0) inside = true;
        }
        return lines;
    }

    // The line of the Makefile that holds the first recipe line of a target
    // (its only one, for the targets the runner carries out itself).
    int recipeLine(const std::string& target) const {
        std::ifstream in(setup_.sources / "Makefile");
        int number = 0;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (inside && !line.empty() && line[0] == '\t') return number;
            if (line.rfind(target + ":", 0) == 0) inside = true;
        }
        return 0;
    }

    bool make(const Command& command, const std::vector<std::string>& argv, int& status, std::string& failure) {
        auto fail = [&](const std::string& why) {
            failure = "line " + std::to_string(command.line) + ": " + why;
            return false;
        };
        if (current_ != fs::canonical(repository_)) return fail("make runs in the folder of the repository");
        std::vector<std::string> targets(argv.begin() + 1, argv.end());
        if (targets.empty()) targets.push_back("all");
        for (const std::string& target : targets) {
            if (target == "example" || target == "example-picture") {
                const std::vector<std::string> run = recipe("example");
                if (run != std::vector<std::string>{"cd example && ../build/release/engine/veldra run"})
                    return fail("the Makefile's recipe of example is no longer the run that the test lays in");
                std::error_code ec;
                fs::remove_all(repository_ / "example", ec);
                fs::copy(setup_.exampleRun, repository_ / "example", fs::copy_options::recursive, ec);
                if (ec) return fail("the example's run cannot be copied: " + ec.message());
                if (target == "example") continue;
                // The picture's recipe with the test build in place of the release build.
                for (std::string line : recipe("example-picture")) {
                    for (size_t at; (at = line.find("build/release/")) != std::string::npos;)
                        line.replace(at, 14, setup_.build.string() + "/");
                    std::vector<Command> steps;
                    if (!parse(line, steps, failure)) return false;
                    for (const Command& step : steps) {
                        status = spawn(words(step), step, current_);
                        if (status != 0) return recipeFailed(target, status);
                    }
                }
                continue;
            }
            if (target == "example-install") {
                // The installation of the example's run: the script of the
                // source tree, run as the recipe runs it, on the sandbox's
                // example and into its home folder.
                if (recipe(target) != std::vector<std::string>{"sh scripts/install-example"})
                    return fail("the Makefile's recipe of example-install is no longer the script the test runs");
                status = spawn({"sh", (setup_.sources / "scripts" / "install-example").string()}, command, current_);
                if (status != 0) return recipeFailed(target, status);
                continue;
            }
            // A target that builds or tests the whole tree: it exists and its recipe expands.
            status = spawn({"make", "-n", "-C", setup_.sources.string(), target}, command, current_);
            if (status != 0) return true;
        }
        return true;
    }

    // A recipe line of the target ended with status: make says so and ends
    // with 2, whatever the line's own status.
    bool recipeFailed(const std::string& target, int& status) {
        const std::string line = "make: *** [Makefile:" + std::to_string(recipeLine(target)) + ": " + target +
                                 "] Error " + std::to_string(status) + "\n";
        lastOutput_ += line;
        output_ += line;
        status = 2;
        return true;
    }

    // Starts the program and waits for it; its exit status (-1 when it could
    // not start, 128 + signal when it did not end by itself).
    int spawn(const std::vector<std::string>& argv, const Command& command, const fs::path& folder) {
        const fs::path console = sandbox_ / "command_output.txt";
        const fs::path out = command.output.empty() ? console : resolve(command.output);
        const std::string in = command.input.empty() ? std::string("/dev/null") : resolve(command.input).string();
        std::vector<std::string> all = {"timeout", "300"};
        all.insert(all.end(), argv.begin(), argv.end());
        std::vector<char*> args;
        for (std::string& a : all) args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            if (key == "DISPLAY" || key == "HOME" || key == "ASAN_OPTIONS" || key == "PWD" || settings_.count(key))
                continue;
            env.push_back(entry);
        }
        env.push_back("HOME=" + home_.string());
        env.push_back("PWD=" + folder.string());
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        for (const auto& [k, v] : settings_) env.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                         O_WRONLY | O_CREAT | (command.append ? O_APPEND : O_TRUNC), 0644);
        if (command.output.empty()) {
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_t pid = 0;
        const int started = posix_spawnp(&pid, "timeout", &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) {
            lastOutput_ = "cannot start " + argv[0] + ": " + std::strerror(started) + "\n";
            output_ += lastOutput_;
            return -1;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        lastOutput_ = FILEBYTES::read(console);
        if (!command.output.empty() && lastOutput_.empty()) lastOutput_ = FILEBYTES::read(out);
        output_ += lastOutput_;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 128 + WTERMSIG(status);
    }

    Setup setup_;
    fs::path sandbox_, repository_, home_, current_;
    std::map<std::string, std::string> settings_;
    std::string output_, lastOutput_;
    fs::file_time_type start_;
};

}  // namespace DOCCOMMANDS
