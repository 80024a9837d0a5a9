#include "IconPainter.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

// The installed scalable icon is drawn by hand after IconPainter::windowIcon(): rendered at
// the sizes the window paints, it must show the same picture.
class TestIconFiles : public QObject {
    Q_OBJECT
private slots:
    void svgIsTheWindowIcon_data();
    void svgIsTheWindowIcon();
};

void TestIconFiles::svgIsTheWindowIcon_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestIconFiles::svgIsTheWindowIcon() {
    QFETCH(int, size);
    QSvgRenderer svg(QStringLiteral(ZORV_ICON_SVG));
    QVERIFY(svg.isValid());
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
    }
    const QImage painted = IconPainter::windowIcon()
                               .pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(painted.size(), drawn.size());

    // Edges may round a little differently; a shape, colour or place of its own may not.
    int differing = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = painted.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (d > 24)
                ++differing;
        }
    }
    QVERIFY2(differing <= size * size / 100,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(size * size)));
}

QTEST_MAIN(TestIconFiles)
#include "tst_iconfiles.moc"
