#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("ZORV Terminal Session"));
    window.setWindowTitle(QStringLiteral("ZORV Terminal Session"));
    window.resize(585, 370);
    window.show();
    return app.exec();
}
