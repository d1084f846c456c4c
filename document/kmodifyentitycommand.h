#pragma once
// The one undoable edit of the drawing: the entities it takes out of the store and those it
// puts in. The command shares the entity objects with the store, so undo and redo bring back
// the same objects. Created and pushed onto the edit hub on the GUI thread.

#include "document/kdrawingdocument.h"
#include "entity/kentity.h"

#include <QList>
#include <QUndoCommand>

#include <vector>

class KModifyEntityCommand : public QUndoCommand {
public:
    KModifyEntityCommand(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added, const QString& text,
                         QUndoCommand* parent = nullptr);
    // The same, and stored entities that stay take new states (their geometry unchanged): an
    // edit of order numbers need not copy every entity. Each of `restated` holds the state its
    // entity takes; the caller has built each entity's path for that state.
    KModifyEntityCommand(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added,
                         std::vector<KStateExchange> restated, const QString& text, QUndoCommand* parent = nullptr);
    ~KModifyEntityCommand() override;

    void undo() override;
    void redo() override;

    const QList<KEntityHandle>& removed() const { return m_removed; }
    const QList<KEntityHandle>& added() const { return m_added; }

private:
    QList<KEntityHandle> m_removed;
    QList<KEntityHandle> m_added;
    // Each with the state it does not hold now.
    std::vector<KStateExchange> m_restated;
    bool m_pathsFit = true; // until the first redo
};
