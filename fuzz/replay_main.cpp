// Feeds files to a fuzz target's entry point without a fuzzing engine: every
// file named, and every file in the folders named. Each run that finds a
// fault ends the program through the sanitizers; otherwise it says how many
// files it fed.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool feed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                           size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int fed = 0;
    bool readAll = true;
    for (int i = 1; i < argc; ++i) {
        const QString named = QFile::decodeName(argv[i]);
        if (!QFileInfo(named).isDir()) {
            readAll = feed(named) && readAll;
            ++fed;
            continue;
        }
        QDirIterator files(named, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            readAll = feed(files.next()) && readAll;
            ++fed;
        }
    }
    std::printf("%d files fed\n", fed);
    return readAll && fed > 0 ? 0 : 1;
}
