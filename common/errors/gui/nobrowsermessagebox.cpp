/*
 * Builds a rich-text box around a URL, with a copy button wired to its own slot in place of the
 * message box's closing one.
 */
#include "common/errors/gui/nobrowsermessagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

NoBrowserMessageBox::NoBrowserMessageBox(const QUrl &url, QWidget *parent)
    : QMessageBox(QMessageBox::Information, tr("Open URL"), QString(), QMessageBox::Ok, parent), m_url(url)
{
    // Escaped because the text lands inside rich text, where an ampersand in a query would
    // otherwise be read as markup.
    const QString text = url.toString().toHtmlEscaped();
    setTextFormat(Qt::RichText);
    setText(tr("No web browser found. Visit the following URL in a web browser:") +
            QStringLiteral("<br><a href=\"%1\">%1</a>").arg(text));
    QPushButton *copy = addButton(tr("Copy to Clipboard"), QMessageBox::ApplyRole);
    m_copyButton = copy;
    // A button of its own keeps the box open: clicked() of an added button
    // would close it.
    disconnect(copy, &QAbstractButton::clicked, nullptr, nullptr);
    connect(copy, &QAbstractButton::clicked, this, &NoBrowserMessageBox::copyToClipboard);
}

void NoBrowserMessageBox::copyToClipboard()
{
    // Takes the stored URL, not the escaped text.
    QApplication::clipboard()->setText(m_url.toString());
}

#include "moc_nobrowsermessagebox.cpp"
