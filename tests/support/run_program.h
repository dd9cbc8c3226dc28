#pragma once
// Runs a program (usually tarvik-cli) to completion with a time limit and
// hands back its exit code and output.

#include <string>
#include <vector>

namespace tarvik::test {

struct ProgramResult {
    int exitCode = -1; // -1: did not start, crashed or timed out
    std::string out;
    std::string err;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {}, int timeoutMs = 60000);

#ifdef TARVIK_CLI
inline ProgramResult RunCli(const std::vector<std::string>& args, const std::string& input = {}, int timeoutMs = 60000)
{
    return RunProgram(TARVIK_CLI, args, input, timeoutMs);
}
#endif

} // namespace tarvik::test
