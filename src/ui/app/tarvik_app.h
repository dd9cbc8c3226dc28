#pragma once
// TarvikApp: start-up and shutdown of the desktop program. One instance
// per user; checks the network services; builds the clan document and the
// main frame; opens the clan file named on the command line, or else the one
// used last; shows the splash; releases the instance lock at the end.

#include "data/clan_document.h"
#include "ui/app/qt_user_interface.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarvik {
class DemoSession;
}

namespace tarvik::ui {

class MainWindow;
class CommandWiring;
class SingleInstance;

struct StartOptions {
    QString file; // a .cla to open
    bool splash = true;
    bool demo = false;
    QString instanceName = QStringLiteral("tarvik");
    bool installUi = true; // answer the core's questions with dialogs (tests keep their own)
    bool error = false; // the command line was not understood
    QString errorText;
};

// Reads the program's arguments (without the program name).
StartOptions ParseStartOptions(const QStringList& arguments);

class TarvikApp : public QObject {
    Q_OBJECT
public:
    TarvikApp();
    ~TarvikApp() override;

    // False when the program is to end at once (another instance runs, or
    // the network cannot be used). Shows the window when it returns true.
    bool InitInstance(const StartOptions& options);
    void ExitInstance();

    MainWindow* Frame() const { return m_frame.get(); }
    ClanDocument* Document() const { return m_doc.get(); }
    // Why pinging is unavailable, or empty.
    QString PingProblem() const { return m_pingProblem; }

private:
    void InstallCommands();

    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<DemoSession> m_demo;
    std::unique_ptr<ClanDocument> m_doc;
    std::unique_ptr<MainWindow> m_frame;
    std::unique_ptr<CommandWiring> m_commands;
    QtUserInterface m_ui;
    QString m_pingProblem;
};

// Whether this machine lets the program open network sockets at all.
bool NetworkSocketsUsable();
// Empty when an ICMP echo socket can be opened, else why not.
QString IcmpProblem();

} // namespace tarvik::ui
