/*
 * An undo step that swaps one list of entities for another in the document, then tells the view.
 * The constructors only store the lists; redo makes the change and undo passes the same lists the
 * other way round.
 */
#include "document/kmodifyentitycommand.h"

#include "document/kdrawingview.h"

KModifyEntityCommand::KModifyEntityCommand(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added,
                                           const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent), m_removed(removed), m_added(added)
{}

KModifyEntityCommand::KModifyEntityCommand(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added,
                                           std::vector<KStateExchange> restated, const QString& text,
                                           QUndoCommand* parent)
    : QUndoCommand(text, parent), m_removed(removed), m_added(added), m_restated(std::move(restated))
{}

KModifyEntityCommand::~KModifyEntityCommand() = default;

void KModifyEntityCommand::redo()
{
    if (m_restated.empty())
        KDrawingDocument::ins()->exchangeEntities(m_removed, m_added);
    else
        KDrawingDocument::ins()->exchangeEntities(m_removed, m_added, m_restated, m_pathsFit);
    // Cleared after the first run, so a redo that follows an undo passes false, as undo itself
    // does.
    m_pathsFit = false;
    emit KDrawingView::ins()->notifyUpdate();
}

void KModifyEntityCommand::undo()
{
    // With A removed and B, C added, this takes out B and C and puts A back.
    if (m_restated.empty())
        KDrawingDocument::ins()->exchangeEntities(m_added, m_removed);
    else
        KDrawingDocument::ins()->exchangeEntities(m_added, m_removed, m_restated, false);
    emit KDrawingView::ins()->notifyUpdate();
}
