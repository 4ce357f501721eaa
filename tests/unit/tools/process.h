/*
 * RunProcess points the child's standard output and error at two files in a temporary folder,
 * waits for the child to end, and only then reads both files into the result. On Windows the
 * caller's own descriptors 1 and 2 are switched for the length of the call and put back; elsewhere
 * the redirection happens in the child alone. As files take the output and not pipes, a child that
 * writes much cannot block on a full pipe.
 */
#pragma once
// Runs a program with arguments, waits for it and returns its exit code and what
// it wrote to standard output and standard error (through temporary files).

#include <cstdio>
#include <string>
#include <vector>

#include "tests/unit/core/testfiles.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

struct ProcessResult {
    // Stays -1 when the POSIX branch cannot start the program.
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ProcessResult RunProcess(const std::filesystem::path& program,
                                const std::vector<std::filesystem::path>& args)
{
    testfiles::TempDir dir;
    const std::filesystem::path outFile = dir.path() / "stdout";
    const std::filesystem::path errFile = dir.path() / "stderr";
    ProcessResult result;
    // Text still buffered here would otherwise be flushed into the child's file once descriptor 1
    // or 2 is redirected.
    fflush(stdout);
    fflush(stderr);
#ifdef _WIN32
    // The C runtime joins the arguments with spaces: quote those that hold one.
    std::vector<std::wstring> quoted;
    quoted.push_back(L"\"" + program.wstring() + L"\"");
    for (const auto& a : args) {
        const std::wstring s = a.wstring();
        // An empty argument is quoted too, or it would vanish from the joined command line.
        quoted.push_back(s.find(L' ') != std::wstring::npos || s.empty() ? L"\"" + s + L"\"" : s);
    }
    std::vector<const wchar_t*> argv;
    for (const auto& q : quoted) argv.push_back(q.c_str());
    argv.push_back(nullptr);
    int outFd = -1, errFd = -1;
    _wsopen_s(&outFd, outFile.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO,
              _S_IREAD | _S_IWRITE);
    _wsopen_s(&errFd, errFile.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO,
              _S_IREAD | _S_IWRITE);
    // Copies of the caller's own streams, needed to restore them after the child has ended.
    const int savedOut = _dup(1), savedErr = _dup(2);
    _dup2(outFd, 1);
    _dup2(errFd, 2);
    const intptr_t rc = _wspawnv(_P_WAIT, program.wstring().c_str(), argv.data());
    _dup2(savedOut, 1);
    _dup2(savedErr, 2);
    _close(savedOut);
    _close(savedErr);
    _close(outFd);
    _close(errFd);
    result.exitCode = int(rc);
#else
    std::vector<std::string> strings;
    strings.push_back(program.string());
    for (const auto& a : args) strings.push_back(a.string());
    std::vector<char*> argv;
    // The pointers go into strings, which is complete by now, so no reallocation can move them.
    for (auto& s : strings) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status and gives -1.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
#endif
    result.out = testfiles::ReadAll(outFile);
    result.err = testfiles::ReadAll(errFile);
    return result;
}
