/*
 * Undo and redo each put back a whole list of pieces, so neither depends on what the edit was.
 */
#include "EditPlanCommand.h"

#include "PiecesModel.h"

namespace {
constexpr int DragId = 1;
}

TEditPlanCommand::TEditPlanCommand(TPiecesModel& Model, std::vector<TMarkedPiece> Before,
                                   std::vector<TMarkedPiece> After, const QString& Text, int Drag)
    : QUndoCommand(Text), FModel(Model), FBefore(std::move(Before)), FAfter(std::move(After)), FDrag(Drag)
{
}

void TEditPlanCommand::undo()
{
  FModel.SetPieces(FBefore);
}

void TEditPlanCommand::redo()
{
  FModel.SetPieces(FAfter);
}

int TEditPlanCommand::id() const
{
  return FDrag != 0 ? DragId : -1;
}

bool TEditPlanCommand::mergeWith(const QUndoCommand* Other)
{
  const auto* Move = static_cast<const TEditPlanCommand*>(Other);
  // Drags share one id, so the number separates them: 3 after 3 merges, 4 after 3 stays its own
  // step.
  if (Move->FDrag != FDrag)
    return false;
  FAfter = Move->FAfter;
  return true;
}
