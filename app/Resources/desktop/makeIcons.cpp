// Makes the PNG icons at build time from a drawing: the SVG drawn at each
// size through Qt's SVG image plug-in, into an icon theme's folders
// ("<size>x<size>/<context>/<name>.png", the name the drawing's own).
//
//     quilo_make_icons <drawing.svg> <theme folder> <context> <size>...

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>

namespace {

void Complain(const QString &message)
{
    std::fprintf(stderr, "quilo_make_icons: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5) {
        Complain(QStringLiteral("usage: quilo_make_icons <drawing.svg> <theme folder> <context> <size>..."));
        return 2;
    }
    const QString drawing = arguments[1];
    const QString name = QFileInfo(drawing).completeBaseName();
    for (const QString &argument : arguments.mid(4)) {
        bool isNumber = false;
        const int size = argument.toInt(&isNumber);
        if (!isNumber || size <= 0) {
            Complain(QStringLiteral("not a size: %1").arg(argument));
            return 2;
        }
        QImageReader reader(drawing, "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (image.isNull()) {
            // Without the plug-in (libqt6svg6) no SVG can be read at all.
            Complain(QStringLiteral("can't draw %1: %2").arg(drawing, reader.errorString()));
            return 1;
        }
        const QString folder = QStringLiteral("%1/%2x%2/%3").arg(arguments[2]).arg(size).arg(arguments[3]);
        QImageWriter writer(folder + u'/' + name + QStringLiteral(".png"), "png");
        if (!QDir().mkpath(folder) || !writer.write(image)) {
            Complain(QStringLiteral("can't write %1: %2").arg(writer.fileName(), writer.errorString()));
            return 1;
        }
    }
    return 0;
}
