/*
 * Sorts font files into name lists by suffix, registers fonts from a folder and builds painter
 * paths from text. The system scan empties the three lists before it fills them with file names.
 * The constructor and getFontFileByFindExePath instead put the font database's family names into
 * the other list, so what that list holds depends on which of them ran last.
 */
#include "app/kfontoperation.h"

#include "base/kpromptservice.h"
#include "base/ovpaths.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStandardPaths>

KFontOperation* KFontOperation::ins()
{
    static KFontOperation instance;
    return &instance;
}

KFontOperation::KFontOperation(QObject* parent) : KSettingsObject(parent)
{
    setOtherStringList(QFontDatabase().families());
}

QString KFontOperation::getCurExePath()
{
    const QString dir = ov::appDir();
    qDebug().noquote() << dir;
    return dir;
}

void KFontOperation::getFontFileByFindSystemPath()
{
    // Emptied before the early returns, so a scan that finds nothing leaves no names from an
    // earlier one.
    clearVessel();

    // Linux keeps several font folders, with the files in subfolders: scan every one there is.
    QStringList folders;
    // The same folder can be listed twice; checking for it keeps its files from being counted
    // double.
    for (const QString& f : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
        if (QDir(f).exists() && !folders.contains(f))
            folders.append(f);
    }
    if (folders.isEmpty()) {
        KPromptService::ins()->box(KPrompt::Information, QString(), tr("系统字体目录不存在!"));
        return;
    }
    QList<QFileInfo> files;
    for (const QString& f : folders) {
        QDirIterator it(f, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files.append(it.fileInfo());
        }
    }
    qDebug() << files.size();
    if (files.isEmpty()) {
        KPromptService::ins()->box(KPrompt::Information, QString(), tr("字体文件为空"));
        return;
    }

    QStringList dot, vector, other;
    for (const QFileInfo& fi : files) {
        // Lower case makes "A.TTF" and "a.ttf" fall into the same list.
        const QString suffix = fi.suffix().toLower();
        if (suffix == QLatin1String("fon"))
            dot.append(fi.fileName());
        else if (suffix == QLatin1String("ttc") || suffix == QLatin1String("ttf") || suffix == QLatin1String("otf"))
            vector.append(fi.fileName());
        else
            other.append(fi.fileName());
    }
    // Stored without notification, as the lists were emptied.
    m_DotStringList.set(dot);
    m_VectorStringList.set(vector);
    m_OtherStringList.set(other);

    const QString joined = dot.join(QLatin1Char(','));
    for (int i = 0; i < dot.size(); ++i)
        qInfo().noquote() << joined;
}

void KFontOperation::getFontFileByFindExePath()
{
    // The folder is sought under the current directory, so the working directory must be set
    // before this call. If it is missing, the name list is empty and nothing is loaded.
    const QString folder = QDir::currentPath() + QStringLiteral("/font");
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Unsorted);
    for (const QString& name : names) {
        if (QFontDatabase::addApplicationFont(folder + QLatin1Char('/') + name) < 0)
            qInfo().noquote() << QStringLiteral("字体加载失败");
        else
            qInfo().noquote() << QStringLiteral("字体加载成功-") + name;
    }
    // Read again after loading, so that families just registered are included.
    setOtherStringList(QFontDatabase().families());
}

// Returns the file name without its suffix through strName: "a.ttf" with "TTF" gives "a". An empty
// file name leaves strName as it was, and a suffix outside the four known ones clears it.
void KFontOperation::transformCurrentFileName(QString& strName, QFileInfo info, QString strsuffix)
{
    const QString fileName = info.fileName();
    if (fileName.isEmpty())
        return;
    const QString wanted = strsuffix.toLower();
    for (const char* s : {"fon", "ttf", "otf", "ttc"}) {
        if (wanted == QLatin1String(s)) {
            strName = fileName.split(QLatin1Char('.') + QLatin1String(s), Qt::KeepEmptyParts, Qt::CaseSensitive)
                          .join(QString());
            return;
        }
    }
    strName.clear();
}

void KFontOperation::clearVessel()
{
    m_DotStringList.set(QStringList());
    m_VectorStringList.set(QStringList());
    m_OtherStringList.set(QStringList());
}

QPainterPath KFontOperation::addTextDate(QFont& font, QString& text, bool row)
{
    // "\r\n" splits twice and yields an empty part; skipping empty parts drops that, and blank
    // lines with it.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    if (!row) {
        // Vertical text is made by swapping rows and columns: "ab" and "c" become "ac" and "b ".
        // Short lines are filled with blanks so that the characters of later lines stay in their
        // own column.
        int n = 0;
        for (const QString& l : lines)
            n = qMax(n, int(l.size()));
        qDebug() << n;
        QStringList columns;
        for (int i = 0; i < n; ++i) {
            QString c;
            for (const QString& l : lines)
                c.append(i < l.size() ? l.at(i) : QLatin1Char(' '));
            columns.append(c);
        }
        lines = columns;
    }
    // A pixel-sized font has no point size; its lines would fall on top of each other.
    const qreal step = font.pointSize() > 0 ? qreal(font.pointSize() + 2) : QFontMetricsF(font).lineSpacing();
    // Each line's y is its baseline: at 10 points the step is 12, so the third line sits at 24.
    QPainterPath path;
    for (int k = 0; k < lines.size(); ++k)
        path.addText(QPointF(0, k * step), font, lines.at(k));
    return path;
}
