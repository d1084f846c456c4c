// The hub's file commands: new, open and save of drawings, one-layer curve files, the bitmap
// import, the companion display program and the soft limits.
#include "base/kpromptservice.h"
#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "document/kactiondispatch.h"
#include "document/kcurvestore.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmachineport.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentityimage.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

// Entries are parted by two semicolons, as Qt's file dialogs expect. Opening lists the combined
// pattern first, saving lists *.ovc first.
const QString KActionDispatch::kOpenDrawingFilter =
    QStringLiteral("All files (*.ovc *.dxf);;OVCut files (*.ovc);;DXF files (*.dxf)");
const QString KActionDispatch::kSaveDrawingFilter =
    QStringLiteral("OVCut files (*.ovc);;DXF files (*.dxf);;All files (*.ovc *.dxf)");
const QString KActionDispatch::kCurseFileFilter = QStringLiteral("OVCut CursePoints (*.ocp);");
const QString KActionDispatch::kImageFilter = QStringLiteral("All files (*.jpg *.png *.bmp *.webp);;");

QString KActionDispatch::rzkProgramPath()
{
#ifdef Q_OS_WIN
    return ov::appFile(QStringLiteral("RZK-4200M-Display/RZK-4200M-Display.exe"));
#else
    return ov::appFile(QStringLiteral("RZK-4200M-Display/RZK-4200M-Display"));
#endif
}

QString KActionDispatch::proposedSaveName() const
{
    const QString name = currentfileName();
    // Cuts the four characters of an ending such as ".ovc", so "plan.ovc" becomes "plan". The
    // lower bound matters for shorter names: QString::left returns the whole string for a negative
    // count.
    return name.left(std::max(0, int(name.size()) - 4));
}

QString KActionDispatch::openFailureReason(const QString& filename)
{
    // The reason follows from the ending alone, in either letter case; the file is not read again.
    if (filename.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive))
        return tr("文件不是可读的DXF文件 (只读文本DXF, 其图形在ENTITIES段中)。");
    if (filename.endsWith(QLatin1String(".ovc"), Qt::CaseInsensitive))
        return tr("文件不是可读的OVC图纸文件。");
    return tr("只能打开DXF文件 (*.dxf) 和OVC图纸文件 (*.ovc)。");
}

void KActionDispatch::newFile()
{
    // Yes goes on only after a save that worked, No goes on at once, and any other answer leaves
    // the drawing as it was.
    const int answer =
        KPromptService::ins()->question(QString(), tr("要保存当前文档吗 "),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        // The drawing goes only once it is saved somewhere.
        QString name = currentfileName();
        // A drawing that has a name is saved under it without a dialog. A name still empty after
        // the dialog stops the command.
        if (name.isEmpty())
            name = KPromptService::ins()->getSaveFileName(tr("保存文件"), QString(), kSaveDrawingFilter);
        if (name.isEmpty() || !saveFile(name))
            return;
    } else if (answer != QMessageBox::No) {
        return;
    }
    KDrawingDocument::ins()->clear();
    KDrawingView::ins()->fitCutRange();
    emit KDrawingView::ins()->notifyUpdate();
    clear();
    // currentfileName() is filled from here on, so a later Yes to the question above saves to this
    // file without asking for a name.
    setCurrentfileName(ov::dataFile(QStringLiteral("default.ovc")));
    // Takes the revision as it stands after the document was emptied, so the new drawing counts as
    // unchanged.
    markDrawingSaved();
}

// Only revision numbers are compared, not content.
bool KActionDispatch::drawingChanged() const { return KDrawingDocument::ins()->revision() != m_savedRevision; }

void KActionDispatch::markDrawingSaved() { m_savedRevision = KDrawingDocument::ins()->revision(); }

// Returns true only for a drawing that opened. A missing file and a failed read each end in a
// message, and all three outcomes set the operation to select.
bool KActionDispatch::openFile(QString filename, bool autoFitCenter)
{
    bool opened = false;
    KUserSetting* us = KUserSetting::ins();
    if (!QFileInfo(filename).isFile()) {
        us->noteOpenedFile(filename); // a missing file leaves the list
        KPromptService::ins()->box(KPrompt::Information, QString(), tr("文件不存在 "));
    } else if (!KDrawingDocument::ins()->open(filename)) {
        // Only drawings that opened are offered again.
        QStringList recent = us->recentFile();
        if (recent.removeAll(filename) > 0)
            us->setRecentFile(recent);
        KPromptService::ins()->box(
            KPrompt::Warning, QString(),
            tr("打开文件失败: %1\n%2").arg(QDir::toNativeSeparators(filename), openFailureReason(filename)));
    } else {
        us->noteOpenedFile(filename);
        opened = true;
        // The history belongs to the drawing that was just replaced. It has to go before the
        // clean-ups below, which are edits of the new one.
        clear();
        setCurrentfileName(filename);
        runOpenCleanups();
        selectAll();
        // Centring runs through translateAll, which clears the history, so the clean-ups can then
        // no longer be undone.
        if (autoFitCenter)
            centreInCutRange();
        // Undoes the selectAll() above, since inverting a full selection leaves nothing selected.
        selectInverted();
        KDrawingView::ins()->fitAll();
        // The clean-ups and the centring are part of opening, not changes of the operator's.
        markDrawingSaved();
    }
    setCurrentOperation(QStringLiteral("select"));
    return opened;
}

void KActionDispatch::centreInCutRange()
{
    selectAll();
    const QRectF box = getSelectedBox();
    const KDeviceConfig* dc = KDeviceConfig::ins();
    // The offset runs from the centre of the drawing's box to the centre of the cutting range. For
    // a range of 0 to 3000 by 0 to 1500 and a box centred on (100, 50) it is (1400, 700).
    const QPointF offset((dc->cutRangeLeft() + dc->cutRangeRight()) / 2 - box.center().x(),
                         (dc->cutRangeTop() + dc->cutRangeBottom()) / 2 - box.center().y());
    // The whole-drawing move belongs to the transform commands.
    if (!QMetaObject::invokeMethod(this, "translateAll", Qt::DirectConnection, Q_ARG(QPointF, offset)))
        qWarning() << "no translateAll command to centre the drawing";
}

void KActionDispatch::openFile(QString filename) { openFile(filename, true); }

void KActionDispatch::openFile(bool autoFitCenter)
{
    const QString path = KPromptService::ins()->getOpenFileName(tr("打开文件"), currentfileName(), kOpenDrawingFilter);
    if (!path.isEmpty())
        openFile(path, autoFitCenter);
}

void KActionDispatch::openFile() { openFile(true); }

bool KActionDispatch::callCommand(const char* slot)
{
    // The slot is found by its name at run time and has finished when this returns. The result
    // tells only whether such a slot could be called, not whether it changed anything.
    if (QMetaObject::invokeMethod(this, slot, Qt::DirectConnection))
        return true;
    qWarning() << "no clean-up command" << slot;
    return false;
}

void KActionDispatch::runOpenCleanups()
{
    // Each an ordinary edit over the whole drawing, in this order.
    const KUserSetting* us = KUserSetting::ins();
    const struct {
        bool on;
        const char* slot;
    } steps[] = {{us->autoSplineToPolyline(), "splineToPolyline"},
                 {us->autoDropOverlap(), "dropOverlap"},
                 {us->autoJoin(), "mergePolyline"},
                 {us->autoDropTiny(), "dropTiny"}};
    for (const auto& step : steps) {
        if (!step.on)
            continue;
        // Repeated for each step, so that entities which the step before put into the drawing are
        // selected too.
        selectAll();
        callCommand(step.slot);
    }
}

bool KActionDispatch::saveFile(QString filename)
{
    // The name and the saved mark change only after a successful write. An empty name, as a
    // cancelled dialog gives, ends here without touching the document.
    if (filename.isEmpty() || !KDrawingDocument::ins()->save(filename))
        return false;
    setCurrentfileName(filename);
    markDrawingSaved();
    return true;
}

void KActionDispatch::saveFile()
{
    saveFile(KPromptService::ins()->getSaveFileName(tr("保存文件"), proposedSaveName(), kSaveDrawingFilter));
}

void KActionDispatch::loadOneLayerCurse(int layerIndex)
{
    const QString path = KPromptService::ins()->getOpenFileName(tr("打开文件"), currentfileName(), kCurseFileFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that cannot be opened yields empty bytes. These fail the JSON parse, so the one
    // message below covers unreadable, empty and malformed files.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose root is an array is refused as well, because decodeOne is handed an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        KPromptService::ins()->box(KPrompt::Warning, QString(), tr("格式错误,解析失败 "));
        return;
    }
    KCurveStore* curves = KCurveStore::current();
    if (!curves)
        return;
    curves->decodeOne(layerIndex, doc.object());
    curves->reloadEditor();
}

void KActionDispatch::saveOneLayerCurse(int layerIndex)
{
    KCurveStore* curves = KCurveStore::current();
    if (!curves)
        return;
    // Runs before encodeOne, so that the editor's content reaches the store before the layer is
    // written. It has taken effect even when the dialog is then cancelled.
    curves->uploadEditor();
    const QString path = KPromptService::ins()->getSaveFileName(tr("保存文件"), proposedSaveName(), kCurseFileFilter);
    if (path.isEmpty())
        return;
    QJsonObject root;
    curves->encodeOne(layerIndex, root);
    QString error;
    // The path and the detailed error go to the log; the operator sees only a short message.
    if (!ov::saveWhole(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << QStringLiteral("曲线文件无法写入: %1 (%2)").arg(path, error);
        KPromptService::ins()->box(KPrompt::Warning, QString(), tr("保存文件失败"));
    }
}

void KActionDispatch::importImage()
{
    const QString path = KPromptService::ins()->getOpenFileName(tr("打开文件"), QDir::currentPath(), kImageFilter);
    if (path.isEmpty())
        return;
    KImageParam param;
    param.path = path;
    const KEntityHandle image(new KEntityImage(param));
    // Nothing is removed and one entity is added, as an ordinary edit.
    push(new KModifyEntityCommand({}, {image}, tr("编辑")));
}

void KActionDispatch::openRZKProcess()
{
    // This also holds while the program is still starting, so a quick second call does not launch
    // it again.
    if (m_rzkProcess.state() != QProcess::NotRunning)
        return;
    // The program itself, no shell and no arguments.
    m_rzkProcess.setProgram(rzkProgramPath());
    m_rzkProcess.setArguments({});
    // start() returns without waiting, so a failed launch does not show at this point.
    m_rzkProcess.start(QIODevice::ReadWrite);
}

void KActionDispatch::setSoftLimit(bool isLimit)
{
    if (KMachinePort* port = KMachinePort::current())
        port->setSoftLimit(isLimit);
    else
        qWarning() << "setSoftLimit: no card side installed";
}
