// Prints the media type the desktop gives each file named, as the file managers find it (XDG_DATA_DIRS).
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase types;
    for (int i = 1; i < argc; ++i)
        out << types.mimeTypeForFile(QString::fromLocal8Bit(argv[i])).name() << '\n';
    return 0;
}
