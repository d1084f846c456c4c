#include "document/kmodifyentitycommand.h"

#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"

KModifyEntityCommand::KModifyEntityCommand(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added,
                                           const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent), m_removed(removed), m_added(added)
{}

KModifyEntityCommand::~KModifyEntityCommand() = default;

void KModifyEntityCommand::redo()
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    for (const KEntityHandle& e : m_removed)
        doc->removeEntity(e);
    for (const KEntityHandle& e : m_added)
        doc->addEntity(e);
    emit KDrawingView::ins()->notifyUpdate();
}

void KModifyEntityCommand::undo()
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    for (const KEntityHandle& e : m_added)
        doc->removeEntity(e);
    for (const KEntityHandle& e : m_removed)
        doc->addEntity(e);
    emit KDrawingView::ins()->notifyUpdate();
}
