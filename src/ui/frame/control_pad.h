#pragma once
// The control pad: Options, Messenger, the game chooser with "Go" (framed
// "Get Latest Server List"), Add, Delete, the five view tabs, the status line,
// the progress bar, the badge and the "Refresh" toggle.

#include <QWidget>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTimer;

namespace tarvik::ui {

class ControlPad : public QWidget {
    Q_OBJECT
public:
    explicit ControlPad(QWidget* parent = nullptr);

    int CurrentTab() const;
    void SetTabSilently(int tab); // without telling anyone
    QString GameText() const; // the chosen game, empty when none
    void SetGoEnabled(bool enabled);
    bool RefreshChecked() const;
    void SetRefreshChecked(bool checked); // without telling anyone

    // Progress operations (GUI thread).
    void ShowStatus(const QString& text);
    void ClearStatus();
    void SetStepCount(unsigned steps);
    void SetProgressPos(int pos);
    QString StatusText() const;
    int ProgressPos() const;
    int ProgressMax() const;

    QPushButton* Button(int id) const;
    QComboBox* GameChooser() const { return m_game; }
    QTabBar* Tabs() const { return m_tabs; }

signals:
    void commandRequested(int id); // Options, Messenger, Add, Delete, Go
    void tabChangedByUser(int tab);
    void refreshToggled(bool on);
    void gameChanged();

private:
    QPushButton* m_options;
    QPushButton* m_messenger;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_go;
    QPushButton* m_refresh;
    QComboBox* m_game;
    QTabBar* m_tabs;
    void SetProgressValue(int value);

    QProgressBar* m_progress;
    // The bar repaints itself at once on every change; the value it shows
    // follows m_progressValue at most every kProgressPaintMs, so a refresh
    // that finishes thousands of servers a second does not repaint it each.
    static constexpr int kProgressPaintMs = 100;
    QTimer* m_progressTimer;
    int m_progressValue = 0;
    QLineEdit* m_status;
    bool m_silent = false;
};

// Whether "Go" is enabled for the chosen game text while no download runs:
// enabled for "quake", "hexen ii" and "quakeworld" (any letter case) and for
// no choice at all, disabled otherwise.
bool GoEnabledFor(const QString& gameText, bool haveChoice);

} // namespace tarvik::ui
