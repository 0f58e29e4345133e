/*
 * Turns a widget into a picture file or a printed page. paintWidget is the shared drawing step: Qt
 * renders the ordinary widgets, while every visible PlotView is cut out of that rendering and
 * drawn through paintVector. writeWidgetPicture chooses PDF or JPEG by the suffix and writes
 * through a QSaveFile. printWidget records paintWidget into a QPicture and replays it scaled to
 * the page. saveWidgetPicture and savePanelPicture put a file dialog in front of the writer.
 */
#include "gui/services/panel_picture.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPixmap>
#include <QPrinter>
#include <QRegion>
#include <QSaveFile>
#include <QWidget>

#include "core/formats/family_format.h"
#include "core/reports/report_files.h"
#include "gui/services/prompts.h"
#include "gui/services/text_convert.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

namespace {

QSize pictureSize(const QWidget& widget, bool fullPanel) {
    // With fullPanel the size hint can make the picture larger than the widget's current size, but
    // never smaller than what is shown.
    return fullPanel ? widget.sizeHint().expandedTo(widget.size()) : widget.size();
}

bool writePdf(QWidget& widget, QIODevice& out, bool fullPanel) {
    const QSize size = pictureSize(widget, fullPanel);
    // An empty size (zero width or height) writes nothing and counts as failure.
    if (size.isEmpty()) return false;
    QPdfWriter pdf(&out);
    // One device pixel per window pixel, so text keeps its place in the layout.
    const int dpi = widget.logicalDpiX() > 0 ? widget.logicalDpiX() : 96;
    pdf.setResolution(dpi);
    pdf.setCreator(QStringLiteral("Quellon"));
    pdf.setTitle(widget.windowTitle());
    // Page size in points: a 960×540 window at 96 dpi gives 720×405 points (each side × 72 / 96).
    const QSizeF points(size.width() * 72.0 / dpi, size.height() * 72.0 / dpi);
    // ExactMatch keeps the custom size instead of snapping to a standard paper size, and zero
    // margins leave the whole page to the drawing.
    pdf.setPageLayout(
        QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    paintWidget(painter, widget, fullPanel);
    // The result of end() is the write result; a painter that cannot begin fails before any
    // drawing.
    return painter.end();
}

}  // namespace

bool isPdfPath(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

void paintWidget(QPainter& painter, QWidget& widget, bool fullPanel) {
    const QRect area(QPoint(0, 0), pictureSize(widget, fullPanel));
    // Printing the surface of one graph: the graph alone.
    if (auto* owner = qobject_cast<PlotView*>(widget.parentWidget());
        owner && owner->canvas() == &widget) {
        // The PlotView draws its own graph; translating by minus the canvas position puts the
        // canvas's corner at the painter's origin.
        painter.save();
        painter.translate(-widget.pos());
        owner->paintVector(painter);
        painter.restore();
        return;
    }
    QList<PlotView*> plots;
    // The widget itself counts when it is a graph; children hidden relative to it are skipped.
    if (auto* self = qobject_cast<PlotView*>(&widget)) plots.append(self);
    for (PlotView* plot : widget.findChildren<PlotView*>())
        if (plot->isVisibleTo(&widget)) plots.append(plot);
    // The graphs' bitmaps are left out; the graphs are drawn as vectors instead.
    QRegion rest(area);
    QList<QRect> placed;
    for (PlotView* plot : plots) {
        // Each graph's rectangle in the widget's coordinates; the widget itself, when a graph,
        // sits at the origin.
        const QRect r(plot == &widget ? QPoint(0, 0) : plot->mapTo(&widget, QPoint(0, 0)),
                      plot->size());
        placed.append(r);
        // Taking the rectangle out of rest keeps render from painting anything there.
        rest -= r;
    }
    // When graphs cover the whole area, the Qt rendering is skipped.
    if (!rest.isEmpty())
        widget.render(&painter, QPoint(0, 0), rest,
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    for (qsizetype i = 0; i < plots.size(); ++i) {
        painter.save();
        // The clip keeps a graph that reaches past the picture area from drawing beyond it.
        painter.setClipRect(placed[i].intersected(area));
        painter.translate(placed[i].topLeft());
        plots[i]->paintVector(painter);
        painter.restore();
    }
}

bool writeWidgetPicture(QWidget& widget, const QString& path, const PictureOptions& options) {
    // QSaveFile writes to a temporary file: commit replaces the target, and cancelWriting drops
    // the temporary file and leaves any old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    bool written = false;
    if (isPdfPath(path)) {
        written = writePdf(widget, file, options.fullPanel);
    } else {
        // grab renders into a pixmap of the requested size, which with fullPanel may exceed the
        // visible size.
        QImage image =
            widget.grab(QRect(QPoint(0, 0), pictureSize(widget, options.fullPanel))).toImage();
        // A valid jpegSize stretches the image to exactly that size, so its proportions may
        // change.
        if (options.jpegSize.isValid())
            image = image.scaled(options.jpegSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A null image counts as failure, just as a failed save does.
        written = !image.isNull() && image.save(&file, "JPG", options.quality);
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void printWidget(QPrinter& printer, QWidget& widget, bool fullPanel) {
    const QSize size = pictureSize(widget, fullPanel);
    if (size.isEmpty()) return;
    // Qt renders widgets onto a printer through a bitmap; recorded as drawing
    // commands first, they reach the printer (or its PDF file) as vectors.
    QPicture commands;
    {
        // The recorder must end, here by leaving the block, before the picture is replayed.
        QPainter recorder(&commands);
        paintWidget(recorder, widget, fullPanel);
    }
    QPainter painter;
    if (!painter.begin(&printer)) return;
    // The page rectangle in printer device pixels.
    const QRect page = painter.viewport();
    // Example: a 1000×500 drawing on a 4000×6000 page scales to 4000×2000, fitted to the width.
    const QSize scaled = size.scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), scaled.width(), scaled.height());
    // The window in widget pixels maps onto the scaled viewport, so the recorded coordinates need
    // no conversion.
    painter.setWindow(QRect(QPoint(0, 0), size));
    painter.drawPicture(0, 0, commands);
    painter.end();
}

QString saveWidgetPicture(QWidget& widget, Prompts& prompts, const FileDialogText& dialog,
                          const QString& start, const PictureOptions& options) {
    const QString path = prompts.savePictureFile(dialog, start);
    // An empty path means the dialog was cancelled, and nothing is shown.
    if (path.isEmpty()) return {};
    if (!writeWidgetPicture(widget, path, options)) {
        prompts.message(QStringLiteral("Error."), QStringLiteral("Can't write to file."));
        return {};
    }
    return path;
}

bool savePanelPicture(QWidget& panel, Prompts& prompts, std::string_view pathText,
                      std::string_view suffix, int quality) {
    const PictureDefault proposed = pictureDefault(pathText, suffix);
    const QString start = fromPath(proposed.directory + proposed.name);
    // The dialog text is fixed here; only the start path comes from the data set's path.
    const QString path = prompts.savePictureFile({"Save report file.", "*.jpg", "*.jpg"}, start);
    if (path.isEmpty()) return false;
    // Write errors of report pictures are not reported.
    return writeWidgetPicture(panel, path, {quality, false, {}});
}

}  // namespace quellon::gui
