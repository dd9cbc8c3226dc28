/*
 * Supplies the sample records and the live window that the UI tests work on. SetUp creates a
 * document, opens a window on it and runs the pending events, so a test body starts with the
 * window already shown. Tests change the data through the document and read the outcome as cell
 * text through the view's model. TearDown removes the window before the document.
 */
#pragma once
// A main frame on a fresh clan document, with the settings store in a
// scratch folder and every message box recorded instead of shown.

#include "data/categories.h"
#include "data/clan_document.h"
#include "recording_user_interface.h"
#include "temp_settings.h"
#include "ui/frame/category_tree.h"
#include "ui/frame/control_pad.h"
#include "ui/frame/main_window.h"
#include "ui/views/main_list_view.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::test {

// Address follows the name while IP and port come from the caller, so two servers can share an
// endpoint under different addresses.
inline ClanServer MakeServer(const std::string& name, const std::string& ip, const std::string& port, int ping = 50)
{
    ClanServer s;
    s.m_strName = name;
    s.m_strAddress = name + ".example";
    s.m_strIP = ip;
    s.m_strPort = port;
    s.m_nPing = ping;
    s.m_strMap = "e1m1";
    s.m_strPlayers = "3/16";
    s.m_nPlayers = 3;
    s.m_nMaxPlayers = 16;
    return s;
}

inline ClanMember MakeMember(const std::string& name, const std::string& rank = "Private")
{
    ClanMember m;
    m.m_strName = name;
    m.m_strRank = rank;
    return m;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<ClanDocument>();
        doc->m_strQuakeDir = settings.Dir(); // the server-list file stays in the scratch folder
        frame = std::make_unique<ui::MainWindow>(doc.get(), false);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        doc->SetModifiedFlag(false);
        // The window was given a bare pointer to the document, so it has to go first.
        frame.reset();
        doc.reset();
    }
    ui::MainListView& View() { return *frame->MainList(); }
    ui::ControlPad& Pad() { return *frame->Pad(); }
    std::vector<std::string> Headers()
    {
        std::vector<std::string> headers;
        for (int c = 0; c < View().Model().columnCount(); ++c)
            headers.push_back(View().Model().HeaderText(c));
        return headers;
    }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> cells;
        for (int r = 0; r < View().Model().rowCount(); ++r)
            cells.push_back(View().Model().CellText(r, column));
        return cells;
    }

    // Declared first, so it is built before the other members and destroyed after them; the
    // scratch folder outlasts the document and the window.
    TempSettings settings;
    ScopedUserInterface scoped;
    std::unique_ptr<ClanDocument> doc;
    std::unique_ptr<ui::MainWindow> frame;
};

} // namespace tarvik::test
