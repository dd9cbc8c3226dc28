#include "ui/app/tarvik_app.h"

#include "demo/demo_session.h"
#include "platform/icmp_socket.h"
#include "platform/settings_store.h"
#include "query/country_lookup.h"
#include "ui/app/command_wiring.h"
#include "ui/app/single_instance.h"
#include "ui/app/splash_window.h"
#include "ui/base/command_ids.h"
#include "ui/base/theme.h"
#include "ui/frame/main_window.h"
#include "ui/views/main_list_view.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QUrl>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvik::ui {

StartOptions ParseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    for (const QString& arg : arguments) {
        if (arg == QLatin1String("--demo")) {
            options.demo = true;
        } else if (arg == QLatin1String("--no-splash")
                   || arg.compare(QLatin1String("-Embedding"), Qt::CaseInsensitive) == 0
                   || arg.compare(QLatin1String("-Automation"), Qt::CaseInsensitive) == 0) {
            options.splash = false;
        } else if (arg.startsWith(QLatin1String("--instance="))) {
            options.instanceName = arg.mid(11);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            options.error = true;
            options.errorText = QStringLiteral("unknown option %1").arg(arg);
        } else if (options.file.isEmpty()) {
            options.file = arg.startsWith(QLatin1String("file://")) ? QUrl(arg).toLocalFile() : arg;
        } else {
            options.error = true;
            options.errorText = QStringLiteral("only one clan file can be opened");
        }
    }
    if (options.demo)
        options.instanceName += QStringLiteral("-demo");
    return options;
}

bool NetworkSocketsUsable()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString IcmpProblem()
{
    IcmpSocket socket;
    int err = 0;
    if (socket.Open(err))
        return {};
    return QString::fromLocal8Bit(std::strerror(err));
}

TarvikApp::TarvikApp() = default;

TarvikApp::~TarvikApp()
{
    ExitInstance();
}

bool TarvikApp::InitInstance(const StartOptions& options)
{
    // Before any window exists, so every widget starts with the chosen look.
    ApplyPaletteChoice();
    SplashWindow::EnableSplash(options.splash);
    if (options.installUi)
        SetUserInterface(&m_ui);

    m_instance = std::make_unique<SingleInstance>(options.instanceName);
    if (!m_instance->Acquire()) {
        QLocalSocket probe;
        probe.connectToServer(m_instance->ServerName());
        if (probe.waitForConnected(1000)) {
            probe.disconnectFromServer();
            UI().MessageBox("Tarvik is already running...", "Tarvik", MB_OK);
            const QString path = options.file.isEmpty() ? QString() : QFileInfo(options.file).absoluteFilePath();
            m_instance->NotifyRunning(path);
        }
        m_instance.reset();
        return false;
    }

    if (options.demo) {
        // Simulated servers and a demo clan, with settings and files of their
        // own: the user's are never touched.
        m_demo = std::make_unique<DemoSession>();
        if (!m_demo->Start()) {
            UI().MessageBox("The demo could not start: " + m_demo->Error(), "Tarvik", MB_OK | MB_ICONERROR);
            m_demo.reset();
            return false;
        }
    }
    SettingsStore::WriteString("Initialization", "Tarvik", "TarvikWorking");
    // The first use of the store took over an earlier version's settings;
    // a file it could not read is reported once, then left alone.
    if (!m_demo && !SettingsStore::TakeOverProblem().empty())
        UI().MessageBox(SettingsStore::TakeOverProblem(), "Tarvik", MB_OK | MB_ICONWARNING);
    if (!NetworkSocketsUsable()) {
        UI().MessageBox("Network sockets could not be initialised.", "Tarvik", MB_OK | MB_ICONERROR);
        return false;
    }
    // Without ICMP only pinging is missing; the program runs anyway.
    m_pingProblem = IcmpProblem();

    // What the previous run left as the most recent file.
    const std::string lastFile = SettingsStore::GetString("Recent File List", "File1");

    m_doc = std::make_unique<ClanDocument>();
    m_doc->OnNewDocument();
    m_doc->SetModifiedFlag(false);
    m_frame = std::make_unique<MainWindow>(m_doc.get(), m_pingProblem.isEmpty());
    m_ui.SetParentWidget(m_frame.get());
    InstallCommands();
    connect(m_instance.get(), &SingleInstance::activationRequested, this, [this](const QString& path) {
        m_frame->showNormal();
        m_frame->raise();
        m_frame->activateWindow();
        if (!path.isEmpty())
            m_frame->OpenDocumentFile(path);
    });
    SplashWindow::ShowSplash(m_frame.get());

    bool opened = false;
    if (m_demo) {
        opened = m_frame->OpenDocumentFile(QString::fromLocal8Bit(m_demo->ClanFile().c_str()));
        m_frame->SetTitleSuffix(QStringLiteral(" (demo)"));
    } else if (!options.file.isEmpty()) {
        opened = m_frame->OpenDocumentFile(options.file);
    }
    m_frame->show();
    if (!m_pingProblem.isEmpty())
        m_frame->SetIdleMessage(QStringLiteral("Ready - pinging is unavailable here (%1)").arg(m_pingProblem));
    // One country lookup for the window (a missing database: one line in the
    // status bar). The demo's servers all sit on 127.0.0.1 and show the
    // countries of their demo locations.
    std::shared_ptr<CountryLookup> countries = CountryLookup::FromSettings();
    if (m_demo) {
        countries->SetFixed(m_demo->CountryOverrides());
        // Every demo server's country comes from the demo's own data, so a
        // missing database changes nothing there and is not worth a line.
        (void)countries->TakeMessage();
    }
    m_frame->MainList()->SetCountries(std::move(countries));
    // The last file is reopened only when no file was asked for, so that a
    // file opened from the file manager stays open.
    if (!m_demo && options.file.isEmpty() && !lastFile.empty())
        m_frame->OpenDocumentFile(QString::fromLocal8Bit(lastFile.c_str()));
    (void)opened;
    m_frame->UpdateCommandStates();
    return true;
}

void TarvikApp::InstallCommands()
{
    m_commands = std::make_unique<CommandWiring>(*m_frame, *m_doc);
}

void TarvikApp::ExitInstance()
{
    m_commands.reset();
    m_frame.reset();
    if (&UI() == &m_ui)
        SetUserInterface(nullptr);
    m_doc.reset();
    if (m_demo)
        m_demo->Stop();
    m_demo.reset();
    if (m_instance)
        m_instance->Release();
    m_instance.reset();
}

} // namespace tarvik::ui
