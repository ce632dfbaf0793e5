// The baseline of the start: a bare Qt Widgets window with one label, at the
// real window's minimum size, reporting like bench_start_app.
#include "BenchSupport.h"

#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    QWidget window;
    application.reportStartUp([&window](QWidget *widget) { return widget->window() == &window; });
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Veltra - menukaarten generator")));
    window.resize(800, 950);
    window.show();
    return application.exec();
}
