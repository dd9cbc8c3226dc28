/*
 * Passes the arguments as a list, without a shell, and leaves exitCode at -1 and both outputs
 * empty when the program does not start or finish in time.
 */
#include "run_program.h"

#include <QProcess>
#include <QStringList>

namespace tarvik::test {

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         int timeoutMs)
{
    QProcess p;
    QStringList list;
    for (const auto& a : args)
        list << QString::fromLocal8Bit(a.c_str());
    p.start(QString::fromLocal8Bit(program.c_str()), list);
    ProgramResult r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input.data(), qint64(input.size()));
    // Ends the program's standard input; one that reads to the end would otherwise wait until the
    // time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}

} // namespace tarvik::test
