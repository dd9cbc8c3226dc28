/*
 * Moves the clan document between memory and disk and keeps the path it belongs to. Open and New
 * first pass SaveModified, which can call the change off, and then wrap the change in the
 * beforeChange and afterChange hooks. A successful Open or SaveAs goes through Remember, which
 * sets the path, updates the recent files and fires pathChanged.
 */
#include "ui/frame/document_files.h"

#include "data/clan_document.h"
#include "platform/user_interface.h"
#include "ui/frame/recent_file_list.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tarvik::ui {

DocumentFiles::DocumentFiles(ClanDocument* doc, QWidget* window, Hooks hooks)
    : m_doc(doc), m_window(window), m_hooks(std::move(hooks))
{ }

QString DocumentFiles::DisplayName() const
{
    return m_path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_path).fileName();
}

// The path is kept in absolute form, so Open can recognise the same file when it is asked for by a
// relative path.
void DocumentFiles::Remember(const QString& path)
{
    m_path = QFileInfo(path).absoluteFilePath();
    RecentFileList::Add(m_path);
    if (m_hooks.pathChanged)
        m_hooks.pathChanged();
}

// A Yes answer returns the result of Save, so a failed save or a dismissed Save As dialog stops
// the caller just as Cancel does.
bool DocumentFiles::SaveModified()
{
    if (!m_doc || !m_doc->IsModified())
        return true;
    const int answer = UI().MessageBox("Save changes to " + DisplayName().toLocal8Bit().toStdString() + "?", "Tarvik",
                                       MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return Save();
    return true;
}

bool DocumentFiles::Open(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (!m_path.isEmpty() && full == QFileInfo(m_path).absoluteFilePath()) {
        if (m_hooks.alreadyOpen)
            m_hooks.alreadyOpen();
        return true;
    }
    if (!SaveModified())
        return false;
    if (m_hooks.beforeChange)
        m_hooks.beforeChange();
    // afterChange runs on failure too, because beforeChange has already stopped the work on the
    // document and the views must start again.
    if (!m_doc->OnOpenDocument(full.toLocal8Bit().toStdString())) {
        if (m_hooks.afterChange)
            m_hooks.afterChange();
        return false;
    }
    Remember(full);
    if (m_hooks.afterChange)
        m_hooks.afterChange();
    return true;
}

void DocumentFiles::New()
{
    if (!SaveModified())
        return;
    if (m_hooks.beforeChange)
        m_hooks.beforeChange();
    m_doc->ResetContents();
    m_doc->OnNewDocument();
    m_doc->SetModifiedFlag(false);
    m_path.clear();
    if (m_hooks.afterChange)
        m_hooks.afterChange();
}

bool DocumentFiles::Save()
{
    if (m_path.isEmpty())
        return SaveAs();
    return m_doc->OnSaveDocument(m_path.toLocal8Bit().toStdString());
}

bool DocumentFiles::SaveAs()
{
    const QString start = m_path.isEmpty() ? QStringLiteral("ClanDoc.cla") : m_path;
    QString path = QFileDialog::getSaveFileName(m_window, QStringLiteral("Save As"), start,
                                                QStringLiteral("Tarvik Files (*.cla);;All Files (*)"));
    if (path.isEmpty())
        return false;
    // A name without a suffix gets one: "clan" becomes "clan.cla", while "clan.txt" stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".cla");
    if (!m_doc->OnSaveDocument(path.toLocal8Bit().toStdString()))
        return false;
    Remember(path);
    return true;
}

} // namespace tarvik::ui
