// SPDX-License-Identifier: GPL-3.0-or-later
// Turns one of the images shown at start into C++ source when Cartivo is built: the window
// then paints it straight from the program, with no image reader to find and no file to
// decode before the first paint.
//   embed_image IMAGE OUTPUT.cpp NAME
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: embed_image IMAGE OUTPUT.cpp NAME\n";
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    QImageReader reader(input);
    const QImage read = reader.read();
    if (read.isNull()) {
        std::cerr << "embed_image: cannot read " << argv[1] << ": "
                  << reader.errorString().toStdString() << '\n';
        return 1;
    }
    const QImage image = read.convertToFormat(QImage::Format_RGB32);
    std::string source = "// SPDX-License-Identifier: GPL-3.0-or-later\n// Made from " +
                         QFileInfo(input).fileName().toStdString() +
                         " when Cartivo is built.\n"
                         "#include \"ui/embedded_image.h\"\n\n"
                         "namespace cartivo::ui {\n\nnamespace {\n"
                         "const quint32 kPixels[] = {\n";
    char word[16];
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            std::snprintf(word, sizeof word, "0x%08x,", static_cast<unsigned>(line[x]));
            source += word;
            if (x % 8 == 7 || x + 1 == image.width())
                source += '\n';
        }
    }
    source += "};\n}  // namespace\n\nextern const EmbeddedImage " + std::string(argv[3]) + "{" +
              std::to_string(image.width()) + ", " + std::to_string(image.height()) +
              ", kPixels};\n\n}  // namespace cartivo::ui\n";
    // Written whole or not at all: a build that stops half way leaves no source to compile.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(source.data(), static_cast<qint64>(source.size())) !=
            static_cast<qint64>(source.size()) ||
        !out.commit()) {
        std::cerr << "embed_image: cannot write " << argv[2] << ": "
                  << out.errorString().toStdString() << '\n';
        return 1;
    }
    return 0;
}
