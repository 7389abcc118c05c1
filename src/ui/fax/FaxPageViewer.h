#pragma once
// Shows the pages of a fax TIFF one at a time, drawn at their true shape: a standard-resolution
// page (98 lines per inch) is stretched to the height a fine one has. Print sends every page to
// the chosen printer. Previous and Next are on only where there is a page to go to; Return reads
// on to the next page and closes the viewer on the last, Escape closes it.
#include <QDialog>
#include <QImage>
#include <QList>

class QLabel;
class QPushButton;

namespace calvora {

class FaxPageViewer : public QDialog {
    Q_OBJECT
public:
    explicit FaxPageViewer(const QString& fsPath, QWidget* parent = nullptr);
    int pageCount() const { return m_pages.size(); }
    void showPage(int index);

private:
    QString m_path;
    QList<QImage> m_pages;
    int m_current = 0;
    QLabel* m_picture = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_close = nullptr;
};

// A page scaled so that its horizontal and vertical resolutions are equal.
QImage TruePageShape(const QImage& page);

} // namespace calvora
