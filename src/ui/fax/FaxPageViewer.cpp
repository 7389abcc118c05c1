/*
 * Loads every page of a TIFF into memory as the dialog is built, each reshaped by TruePageShape,
 * then shows one page at a time. showPage also sets the caption, the default button, and which of
 * Previous and Next are on. Print works from the file path, not from the loaded pages.
 */
#include "ui/fax/FaxPageViewer.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "core/FaxSettings.h"
#include "core/MessageBox.h"
#include "ui/common/DialogParts.h"
#include "ui/fax/TiffPrinter.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace calvora {

QImage TruePageShape(const QImage& page) {
    const int xdpm = page.dotsPerMeterX(), ydpm = page.dotsPerMeterY();
    // Missing resolution data or square dots leave the page as it is.
    if (xdpm <= 0 || ydpm <= 0 || xdpm == ydpm)
        return page;
    // Only the height changes: a 1728 by 1100 page with 8000 dots per metre across and 4000 down
    // becomes 1728 by 2200.
    return page.scaled(page.width(), page.height() * xdpm / ydpm, Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

FaxPageViewer::FaxPageViewer(const QString& fsPath, QWidget* parent)
    : QDialog(parent), m_path(fsPath), m_picture(new QLabel), m_caption(new QLabel) {
    setObjectName(QStringLiteral("FaxPageViewer"));
    setWindowTitle(FileNameOfPath(fsPath));
    // Read from the regular file at the name alone, never through a link or from a FIFO.
    QFile file;
    QImageReader reader(OpenRegularFile(file, fsPath, QIODevice::ReadOnly) ? &file : nullptr, "tiff");
    // Reading stops at the first page that cannot be reached or decoded, keeping the pages read
    // before it.
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage page = reader.read();
        if (page.isNull())
            break;
        m_pages.append(TruePageShape(page));
    }
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    m_picture->setObjectName(QStringLiteral("Picture"));
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_caption->setObjectName(QStringLiteral("PageCaption"));
    buttons->addWidget(m_caption);
    const auto button = [&](const char* name, const char* caption, auto handler) {
        auto* b = NamedButton(name, caption, this);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    m_previous = button("PreviousButton", "&Previous", [this] { showPage(m_current - 1); });
    m_next = button("NextButton", "&Next", [this] { showPage(m_current + 1); });
    // Each press prints the file again from disk, to the default printer named in the fax settings
    // read at that moment.
    button("PrintButton", "P&rint", [this] {
        TiffPrinter printer;
        QString error;
        if (!printer.PrintTiff(m_path, FaxSettings::read().defaultPrinter, &error))
            MsgBox(error);
    });
    m_close = button("CloseButton", "&Close", [this] { reject(); });
    EscapePresses(this, m_close);
    resize(920, 960);
    showPage(0);
}

void FaxPageViewer::showPage(int index) {
    if (!m_pages.isEmpty()) {
        // Out-of-range requests are pulled in: -1 shows the first page, and one past the end shows
        // the last.
        m_current = std::clamp(index, 0, int(m_pages.size()) - 1);
        // Shown at half size: a fax page is 1728 dots wide.
        const QImage& page = m_pages[m_current];
        m_picture->setPixmap(
            QPixmap::fromImage(page.scaledToWidth(page.width() / 2, Qt::SmoothTransformation)));
        m_caption->setText(QStringLiteral("Page %1 of %2").arg(m_current + 1).arg(m_pages.size()));
    } else {
        // With no pages m_current stays 0, so Previous and Next are both off and Return goes to
        // Close.
        m_caption->setText(QStringLiteral("The file holds no readable fax page."));
    }
    const bool before = m_current > 0;
    const bool after = m_current + 1 < m_pages.size();
    QPushButton* byReturn = after ? m_next : m_close;
    byReturn->setDefault(true);
    // A button turned off with the focus would hand it on to the next in line (Print), which would
    // then take Return.
    if ((!before && focusWidget() == m_previous) || (!after && focusWidget() == m_next))
        byReturn->setFocus();
    m_previous->setEnabled(before);
    m_next->setEnabled(after);
}

} // namespace calvora
