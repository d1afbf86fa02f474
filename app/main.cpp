#include "app/cquandelapp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Stands where the desk window will: a plain window that ends the program on Escape.
class PlaceholderWindow : public QLabel
{
public:
    PlaceholderWindow() : QLabel(QStringLiteral("quandel")) { resize(320, 200); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QLabel::keyPressEvent(event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quandel"));
    QApplication::setApplicationVersion(QStringLiteral(QUANDEL_VERSION));

    CquandelApp::Options options;
    options.runDesk = [](Database &, const QString &) {
        PlaceholderWindow window;
        window.show();
        return QApplication::exec();
    };
    return CquandelApp::InitInstance(options);
}
