/*
 * Checks a chosen score file and, when it passes, fills the upload set with its folder and the
 * MIDI and MP3 names that share its stem.
 */
#include "online/ScoreUploadFiles.h"

#include <QFileInfo>

namespace tavrino::online {

ScoreFileCheck CheckScoreFile(const QString &path, ScoreUploadFiles *out)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.isFile())
        return ScoreFileCheck::Missing;
    const QString name = info.fileName();
    for (const QChar c : name) {
        // Control characters are tested before blanks, so a tab or newline in the name gives
        // BadName, not HasBlank.
        if (c.unicode() < 32 || c.unicode() == 127)
            return ScoreFileCheck::BadName;
        if (c.isSpace())
            return ScoreFileCheck::HasBlank;
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot <= 0 refuses names with no dot or only a leading one, such as ".tavr"; case is ignored,
    // so "A.TAVR" passes.
    if (dot <= 0 || name.mid(dot).compare(QStringLiteral(".tavr"), Qt::CaseInsensitive) != 0)
        return ScoreFileCheck::BadName;
    if (out) {
        const QString stem = name.left(dot + 1);
        out->folder = info.absolutePath() + u'/';
        out->scoreName = name;
        out->midiName = stem + QStringLiteral("mid");
        out->mp3Name = stem + QStringLiteral("mp3");
    }
    return ScoreFileCheck::Ok;
}

} // namespace tavrino::online
