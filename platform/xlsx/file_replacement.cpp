// Temporary file beside the target, renamed over it when complete.
#include "file_replacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace alvor::xlsx {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

FileReplacement::FileReplacement(const QString& target) : target_(target) {
    if (target.trimmed().isEmpty()) throw FileError("Informe o nome do arquivo a gravar.");
    const QFileInfo info(target);
    if (info.isDir())
        throw FileError(QString("\"%1\" é uma pasta. Informe o nome de um arquivo dentro dela.").arg(target));
    const QDir folder = info.absoluteDir();
    // A name of our own beside the target, made with O_EXCL so that it can
    // neither follow a link planted there nor take another writer's file.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name =
            QString(".%1.%2.tmp").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            temporary_ = file.fileName();
            return;
        }
        if (file.exists()) continue;
        break;
    }
    throw FileError(QString("Não foi possível gravar na pasta \"%1\". Verifique se a pasta existe e se você tem "
                            "permissão para gravar nela.")
                        .arg(QDir::toNativeSeparators(folder.path())));
}

FileReplacement::~FileReplacement() {
    if (!committed_ && !temporary_.isEmpty()) QFile::remove(temporary_);
}

void FileReplacement::commit() {
    if (QFileInfo::exists(target_)) QFile::setPermissions(temporary_, QFile::permissions(target_));
    // rename() replaces an existing target atomically.
    if (std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0)
        throw FileError(QString("Não foi possível substituir o arquivo \"%1\" (%2). Verifique se ele não está aberto "
                                "em outro programa e se você tem permissão para alterá-lo.")
                            .arg(QDir::toNativeSeparators(target_), systemError()));
    committed_ = true;
}

}  // namespace alvor::xlsx
