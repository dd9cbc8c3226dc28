/*
 * Prints any item model by writing its header and cells into one HTML table and letting a
 * QTextDocument lay it out on the chosen printer. Everything is read through the model interface,
 * so a proxy model prints just the rows it lets through, in its own order.
 */
#include "ui/views/list_printing.h"

#include <QAbstractItemModel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace tarvik::ui {

void PrintItemModel(QWidget* parent, const QAbstractItemModel& model)
{
    QPrinter printer;
    // The dialog puts the user's choices into this printer, so the same object has to be handed to
    // the document at the end.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    const QAbstractItemModel* shown = &model;
    // Header texts carry trailing blanks that only serve the column width on screen, so they are
    // trimmed here. Escaping keeps a text such as "<b>" readable instead of letting it act as
    // markup.
    for (int c = 0; c < shown->columnCount(); ++c)
        html += QStringLiteral("<th align=\"left\">%1</th>")
                    .arg(shown->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    // The rows as the view shows them, each cell from its record.
    for (int r = 0; r < shown->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < shown->columnCount(); ++c)
            html +=
                QStringLiteral("<td>%1</td>").arg(shown->index(r, c).data(Qt::DisplayRole).toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

} // namespace tarvik::ui
