// What a person waits for at the desk, timed end to end on a real display:
// the main window opens a million-row VantorCorr file, opens the cycle list,
// adds a curve, zooms, goes back to the default view and drags a cursor.
// Each time runs from the action until the event queue is drained and the
// window has been painted. Also times `quellon-cli info` on the same file.
//
//   desk_timings --make FILE        writes the file (1,000,000 rows, 2,500 cycles)
//   desk_timings FILE [CLI] [-n N]  times each action N times (default 5)
//
// Run it under Xvfb (xvfb-run -s "-screen 0 1920x1080x24"), not offscreen:
// offscreen painting misses what the X server costs.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "core/common/calendar.h"
#include "core/data/family.h"
#include "core/formats/vantorcorr.h"
#include "gui/app/main_window.h"
#include "gui/services/scripted_prompts.h"
#include "gui/view/graph_window.h"
#include "gui/widgets/plot_view.h"

using namespace quellon;
using namespace quellon::gui;

namespace {

constexpr int kRows = 1000000;
constexpr int kCycles = 2500;

// A DUNMAR record of a million rows written by the program's VantorCorr
// writer: 2,500 cycles of 400 points, each a sweep of the potential up and
// back with noise on the current, so the curve of E against I turns back.
bool makeFile(const std::string& path) {
    DataSet d;
    d.family = FILE_DUNMAR;
    d.path = path;
    for (int c = 1; c <= 25; ++c)
        d.table.addColumn(std::to_string(c), c == 1 || (c >= 4 && c <= 6) || c == 25
                                                 ? CellType::Integer
                                                 : CellType::Value);
    d.table.appendRows(kRows);
    const int perCycle = kRows / kCycles;
    unsigned noise = 12345;
    for (int r = 1; r <= kRows; ++r) {
        const int k = (r - 1) % perCycle;
        const double e = -0.8 + 1.6 * (k < perCycle / 2 ? k : perCycle - k) / (perCycle / 2.0);
        noise = noise * 1103515245u + 12345u;
        const double jitter = ((noise >> 16) % 1000) / 1000.0 - 0.5;
        d.table.setInt(r, 1, r);
        d.table.setValue(r, 3, 0.5f * static_cast<float>(r - 1));        // time
        d.table.setValue(r, 8, static_cast<float>(e + 0.002 * jitter));  // Uwe
        d.table.setValue(r, 9,
                         static_cast<float>(1e-6 * std::sinh(6.0 * (e + 0.3)) + 2e-8 * jitter));
        d.table.setInt(r, 6, 1 + (r - 1) / perCycle);  // cycle
        d.table.setValue(r, 23, 23.5f);                // temperature
    }
    return writeVantorCorr(d, path, DateTime{2026, 1, 15, 10, 30, 0, 0});
}

// Lets every posted event (layouts, queued replots, paints) run, then paints
// `w` and its children at once.
void settle(QWidget* w) {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    if (w) w->repaint();
    QApplication::processEvents(QEventLoop::AllEvents);
}

// Full redraws of the graph (all layers) since the graph window opened.
int replots = 0;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Wall-clock seconds of the action; the process's CPU seconds are added to
// `cpu` (on a busy machine the wall clock also counts waiting for a core).
double timeIt(QWidget* w, const std::function<void()>& action, std::vector<double>* cpu = nullptr) {
    const double c0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    action();
    settle(w);
    const double wall = static_cast<double>(t.nsecsElapsed()) / 1e9;
    if (cpu) cpu->push_back(cpuSeconds() - c0);
    return wall;
}

void report(const char* name, std::vector<double> s, std::vector<double> cpu = {},
            double replotsPerRun = -1) {
    const double first = s.front();
    std::sort(s.begin(), s.end());
    std::printf("%-18s median %.3f s  min %.3f s  max %.3f s  first %.3f s", name, s[s.size() / 2],
                s.front(), s.back(), first);
    if (!cpu.empty()) {
        std::sort(cpu.begin(), cpu.end());
        std::printf("  cpu median %.3f s", cpu[cpu.size() / 2]);
    }
    if (replotsPerRun >= 0) std::printf("  %.1f replots", replotsPerRun);
    std::printf("  (%zu runs)\n", s.size());
    std::fflush(stdout);
}

double timeCli(const QString& cli, const QString& file) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(cli, {QStringLiteral("info"), QStringLiteral("--family"), QStringLiteral("vantorcorr"),
                  file});
    p.waitForFinished(-1);
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    // Writing the file needs no display.
    if (argc == 3 && std::string(argv[1]) == "--make") {
        if (!makeFile(argv[2])) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = QCoreApplication::arguments().mid(1);
    int runs = 5;
    if (const qsizetype n = args.indexOf(QStringLiteral("-n")); n >= 0 && n + 1 < args.size()) {
        runs = std::max(1, args[n + 1].toInt());
        args.remove(n, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: desk_timings --make FILE | desk_timings FILE [CLI] [-n N]\n");
        return 2;
    }
    const QString file = args[0];
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    if (args.size() > 1) {
        std::vector<double> s;
        for (int i = 0; i < runs; ++i) s.push_back(timeCli(args[1], file));
        report("cli info", s);
    }

    // The program's own files go to a scratch folder.
    QTemporaryDir home;
    qputenv("QUELLON_HOME", home.path().toLocal8Bit());

    ScriptedPrompts prompts;
    MainWindow window(&prompts);
    window.show();
    settle(&window);

    QAction* open = window.menuItem(QStringLiteral("MENU_FILE_OPEN_VANTORCORR"));
    QAction* close = window.menuItem(QStringLiteral("MENU_FILE_CLOSE"));
    {
        std::vector<double> s, cpu;
        for (int i = 0; i < runs; ++i) {
            if (i > 0) {
                close->trigger();
                settle(&window);
            }
            prompts.files.push_back(file);
            s.push_back(timeIt(
                &window, [&] { open->trigger(); }, &cpu));
        }
        report("open file", s, cpu);
    }
    if (!prompts.messages.empty())
        std::printf("message: %s\n", qPrintable(prompts.lastMessage().text));

    auto* cycle = window.findChild<QComboBox*>(QStringLiteral("CYCLE"));
    {
        std::printf("cycle entries %d\n", cycle->count());
        std::vector<double> s, cpu;
        for (int i = 0; i < runs; ++i) {
            QWidget* popup = cycle->view()->window();
            s.push_back(timeIt(
                popup, [&] { cycle->showPopup(); }, &cpu));
            cycle->hidePopup();
            settle(&window);
        }
        report("cycle list", s, cpu);
    }

    auto* x = window.findChild<QComboBox*>(QStringLiteral("X_AXIS"));
    x->setCurrentIndex(std::max(0, x->findData(103)));  // E
    auto* y = window.findChild<QComboBox*>(QStringLiteral("Y1_AXIS"));
    y->setCurrentIndex(std::max(0, y->findData(102)));  // I
    cycle->setCurrentIndex(0);                          // ALL
    auto* add = window.findChild<QPushButton*>(QStringLiteral("ADD_PLOT"));
    auto* remove = window.findChild<QPushButton*>(QStringLiteral("DELETE_PLOT"));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("PLOT_LIST"));
    {
        std::vector<double> s, cpu;
        int counted = 0;  // replots of the runs after the first
        for (int i = 0; i < runs; ++i) {
            if (i > 0) {
                list->setCurrentRow(0);
                remove->click();
                settle(window.graphWindow());
            }
            const int before = replots;
            // The first curve opens the graph window: painted when it is there.
            s.push_back(timeIt(
                nullptr,
                [&] {
                    add->click();
                    settle(window.graphWindow());
                },
                &cpu));
            if (i == 0 && window.graphWindow())
                QObject::connect(qobject_cast<QCustomPlot*>(window.graphWindow()->plot().canvas()),
                                 &QCustomPlot::afterReplot, [] { ++replots; });
            else
                counted += replots - before;
        }
        report("add plot", s, cpu, runs > 1 ? double(counted) / (runs - 1) : -1);
    }

    GraphWindow* graph = window.graphWindow();
    if (!graph) {
        std::fprintf(stderr, "no graph window\n");
        return 1;
    }
    PlotView& plot = graph->plot();
    // A picture of the graph, to see what was timed.
    if (const QByteArray shot = qgetenv("DESK_TIMINGS_SHOT"); !shot.isEmpty())
        graph->grab().save(QString::fromLocal8Bit(shot));
    graph->findChild<QCheckBox*>(QStringLiteral("Y1_ZOOM"))->click();
    settle(graph);
    auto* plus = graph->findChild<QPushButton*>(QStringLiteral("ZOOM_PLUS"));
    auto* home_ = graph->findChild<QPushButton*>(QStringLiteral("DEFAULT_VIEW"));
    {
        std::vector<double> zoom, back, zoomCpu, backCpu;
        int zoomReplots = 0, backReplots = 0;
        for (int i = 0; i < runs; ++i) {
            const AxisRange xr = plot.range(GraphAxis::X), yr = plot.range(GraphAxis::Y1);
            plot.setCursorPosition(3, xr.lo + 0.2 * (xr.hi - xr.lo), yr.lo + 0.2 * (yr.hi - yr.lo));
            plot.setCursorPosition(4, xr.lo + 0.7 * (xr.hi - xr.lo), yr.lo + 0.7 * (yr.hi - yr.lo));
            settle(graph);
            int before = replots;
            zoom.push_back(timeIt(
                graph, [&] { plus->click(); }, &zoomCpu));
            zoomReplots += replots - before;
            before = replots;
            back.push_back(timeIt(
                graph, [&] { home_->click(); }, &backCpu));
            backReplots += replots - before;
        }
        report("zoom +", zoom, zoomCpu, double(zoomReplots) / runs);
        report("default view", back, backCpu, double(backReplots) / runs);
    }
    graph->findChild<QCheckBox*>(QStringLiteral("Y1_ZOOM"))->click();
    settle(graph);

    {
        // Cursor 1 taken by its vertical line and moved a few pixels at a time.
        QWidget* canvas = plot.canvas();
        const QRect area = plot.plotArea();
        const QPointF c1 = QPointF(plot.pixelOf(plot.cursorAxis(1), plot.cursorPosition(1).x(),
                                                plot.cursorPosition(1).y()));
        const QPointF start(c1.x(), area.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, start, canvas->mapToGlobal(start),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        settle(graph);
        std::vector<double> s, cpu;
        const int steps = std::max(runs, 10), before = replots;
        for (int i = 1; i <= steps; ++i) {
            const QPointF at(start.x() + 7 * i, start.y() + (i % 2 ? 5 : -5));
            s.push_back(timeIt(
                graph,
                [&] {
                    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                                     Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(canvas, &move);
                },
                &cpu));
        }
        QMouseEvent release(QEvent::MouseButtonRelease, start, canvas->mapToGlobal(start),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &release);
        settle(graph);
        report("cursor drag step", s, cpu, double(replots - before) / steps);
    }
    return 0;
}
