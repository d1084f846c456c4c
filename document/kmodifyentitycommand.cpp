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
    KDrawingDocument::ins()->exchangeEntities(m_removed, m_added);
    emit KDrawingView::ins()->notifyUpdate();
}

void KModifyEntityCommand::undo()
{
    KDrawingDocument::ins()->exchangeEntities(m_added, m_removed);
    emit KDrawingView::ins()->notifyUpdate();
}
