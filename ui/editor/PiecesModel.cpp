/*
 * Holds the list of pieces and shows it as an editable table. Each user edit takes the same path:
 * copy FPieces, change the copy, and pass it to Edit, which pushes an undo command holding the
 * lists before and after. SetPieces is what replaces the list: it names the files again and tells
 * the views and other listeners. An edit that cannot be done leaves the list alone, and in many
 * cases emits EditRefused with a reason to show. File names, clashes and the naming problem are
 * derived from pieces, template and album, so NameFiles must run after any of these change.
 */
#include "PiecesModel.h"

#include "EditPlanCommand.h"
#include "mp3cut.h"
#include "timeparse.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

const QColor ProblemColour(200, 0, 0);

// global_gain holds 0 to 255: a gain of more steps changes no granule
// further.
constexpr int32_t MostSteps = 255;

QString FromUtf8(const std::string& Text)
{
  return QString::fromStdString(Text);
}

// In whole steps, as the decibels they make: "+3.0 dB", "-1.5 dB", "0.0 dB".
QString GainText(int32_t Steps)
{
  const double Decibels = Steps * trimbrook::DecibelsPerStep;
  // Zero is apart because the format would write it as "+0.0 dB". Two steps give "+3.0 dB".
  return Steps == 0 ? QString("0.0 dB") : QString::asprintf("%+.1f dB", Decibels);
}

// Gives "+1 step of 1.5 dB", "-2 steps of 1.5 dB" or "0 steps of 1.5 dB"; number() already writes
// the minus but no plus.
QString StepsTip(int32_t Steps)
{
  return QString("%1 step%2 of 1.5 dB")
      .arg(Steps > 0 ? QString("+%1").arg(Steps) : QString::number(Steps))
      .arg(Steps == 1 || Steps == -1 ? "" : "s");
}

// Decibels as people type them: "3", "+3 dB", "-4.5", "−6 dB".
std::optional<double> ParsedDecibels(QString Text)
{
  // " +3 dB" loses its outer spaces, then the unit, then the space before the unit, then the plus,
  // which leaves "3".
  Text = Text.trimmed();
  if (Text.endsWith("db", Qt::CaseInsensitive))
    Text.chop(2);
  Text = Text.trimmed().replace(QChar(0x2212), '-');
  if (Text.startsWith('+'))
    Text.remove(0, 1);
  bool Number = false;
  const double Decibels = Text.toDouble(&Number);
  if (!Number || !std::isfinite(Decibels))
    return std::nullopt;
  return Decibels;
}

}  // namespace

TPiecesModel::TPiecesModel(QObject* Parent) : QAbstractTableModel(Parent) {}

// Starts a new file with one piece over all of it, or with none if it has no samples. The pieces
// go in through SetPieces, not Edit, so undo cannot reach back past the opening. The clock and
// base name must be set first, since SetPieces names the files.
void TPiecesModel::SetSource(const TSourceClock& Clock, const std::string& SourceBaseName)
{
  FClock = Clock;
  FSourceBaseName = SourceBaseName;
  FUndo.clear();
  FLoudnessNotes.clear();
  SetPieces(Clock.SampleCount > 0 ? MarkedPieces({{0, Clock.SampleCount, {}, {}}}) : std::vector<TMarkedPiece>{});
  FUndo.setClean();
}

// Touches only what is derived from the pieces: it is no undo step and emits no PiecesChanged. The
// whole table is refreshed because one new name can start or end a clash in other rows.
void TPiecesModel::SetNaming(const std::string& NameTemplate, const TAlbum& Album)
{
  FNameTemplate = NameTemplate;
  FAlbum = Album;
  NameFiles();
  if (!FPieces.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// Empty for a row that does not exist, and for every row while the template is wrong.
std::string TPiecesModel::FileName(int Row) const
{
  return Row >= 0 && static_cast<size_t>(Row) < FFileNames.size() ? FFileNames[static_cast<size_t>(Row)]
                                                                  : std::string();
}

QString TPiecesModel::NamingProblem() const
{
  return FNamingProblem;
}

void TPiecesModel::NameFiles()
{
  // Sized before the template is checked: data() indexes both lists by row without asking, so they
  // must match FPieces even after the early return.
  FFileNames.assign(FPieces.size(), {});
  FSameNameAs.assign(FPieces.size(), -1);
  FNamingProblem.clear();
  try {
    CheckNameTemplate(FNameTemplate);
  } catch (const ENameTemplate& Wrong) {
    FNamingProblem = QString("The name template is wrong: %1").arg(Wrong.what());
    return;
  }
  const auto Count = static_cast<int64_t>(FPieces.size());
  // Each name with the first row that took it.
  std::map<std::string, int> Taken;
  for (size_t I = 0; I < FPieces.size(); ++I) {
    const TPiece& Piece = FPieces[I];
    // A piece without an artist of its own is named with the album's.
    const TNameFields Fields{PieceNumber(static_cast<int64_t>(I) + 1, Count), Piece.Title,
                             Piece.Performer.empty() ? FAlbum.Performer : Piece.Performer, FAlbum.Title,
                             FSourceBaseName};
    FFileNames[I] = PieceFileName(FNameTemplate, Fields);
    // emplace leaves an existing entry alone, so Other stays the first holder. If rows 0, 1 and 2
    // share a name, FSameNameAs becomes -1, 0, 0: the first row is not marked.
    const auto [Other, Fresh] = Taken.emplace(FFileNames[I], static_cast<int>(I));
    if (Fresh)
      continue;
    FSameNameAs[I] = Other->second;
    // Only the first clash is put into words; later ones are still marked in their rows.
    if (FNamingProblem.isEmpty())
      FNamingProblem = QString("Pieces %1 and %2 would both be named \"%3\" (put {n} in the name template)")
                           .arg(Other->second + 1)
                           .arg(I + 1)
                           .arg(FromUtf8(FFileNames[I]));
  }
}

void TPiecesModel::SetPieces(const std::vector<TMarkedPiece>& Pieces)
{
  // With the same number of rows dataChanged is enough, and views keep their selection and place.
  // Another number needs a reset, with the list and the names both replaced between its begin and
  // end.
  const bool SameRows = Pieces.size() == FPieces.size();
  if (!SameRows)
    beginResetModel();
  FPieces = Pieces;
  NameFiles();
  if (!SameRows)
    endResetModel();
  else if (!FPieces.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
  emit PiecesChanged();
}

void TPiecesModel::Edit(std::vector<TMarkedPiece> After, const QString& What, int Drag)
{
  const bool Unchanged =
      After.size() == FPieces.size() &&
      std::equal(After.begin(), After.end(), FPieces.begin(), [](const TMarkedPiece& A, const TMarkedPiece& B) {
        // Each field that an edit can change has to be compared here: an edit to one left out
        // would be taken for no change and dropped.
        return A.Start == B.Start && A.End == B.End && A.Title == B.Title && A.Performer == B.Performer &&
               A.GainSteps == B.GainSteps;
      });
  if (Unchanged)
    return;
  // The stack owns the command and runs its redo at once, so the new list comes in that way and is
  // not assigned here.
  FUndo.push(new TEditPlanCommand(*this, FPieces, std::move(After), What, Drag));
}

void TPiecesModel::ReplacePieces(std::vector<TMarkedPiece> Pieces, const QString& What)
{
  Edit(std::move(Pieces), What);
}

int64_t TPiecesModel::MoveBoundary(size_t B, int64_t Position, int Drag)
{
  std::vector<TMarkedPiece> After = FPieces;
  // The :: picks the free function, which the method of the same name hides. What it returns, and
  // not the Position asked for, is handed to the caller.
  const int64_t At = ::MoveBoundary(After, B, Position, FClock.SampleCount);
  Edit(std::move(After), "Move Boundary", Drag);
  return At;
}

std::optional<int> TPiecesModel::AddBoundary(int64_t Position)
{
  std::vector<TMarkedPiece> After = FPieces;
  const auto Made = SplitPieceAt(After, Position);
  if (!Made) {
    // SplitPieceAt says only that it failed; looking for a piece at the position tells the two
    // reasons apart.
    emit EditRefused(PieceAt(FPieces, Position) ? "A piece already starts at " + TimeText(Position)
                                                : "No piece plays at " + TimeText(Position));
    return std::nullopt;
  }
  Edit(std::move(After), "Add Boundary");
  return static_cast<int>(*Made);
}

bool TPiecesModel::RemoveBoundary(size_t B)
{
  std::vector<TMarkedPiece> After = FPieces;
  if (!::RemoveBoundary(After, B)) {
    emit EditRefused("Only a boundary between two pieces can be removed; delete a piece to leave it out");
    return false;
  }
  Edit(std::move(After), "Remove Boundary");
  return true;
}

// Rows First to Last, both included, become one. A single row is refused, so a caller merging a
// piece with its neighbour has to pass both.
void TPiecesModel::MergePieces(int First, int Last)
{
  if (First < 0 || Last <= First || Last >= rowCount()) {
    emit EditRefused("Select two or more pieces to merge, or a piece that has one after it");
    return;
  }
  std::vector<TMarkedPiece> After = FPieces;
  ::MergePieces(After, static_cast<size_t>(First), static_cast<size_t>(Last));
  Edit(std::move(After), "Merge Pieces");
}

void TPiecesModel::DeletePieces(int First, int Last)
{
  // An invalid range, such as one from an empty selection given as -1, is passed over without a
  // message. A single row is valid here, unlike in MergePieces.
  if (First < 0 || Last < First || Last >= rowCount())
    return;
  std::vector<TMarkedPiece> After = FPieces;
  ::DeletePieces(After, static_cast<size_t>(First), static_cast<size_t>(Last));
  Edit(std::move(After), First == Last ? "Delete Piece" : "Delete Pieces");
}

void TPiecesModel::ChangeGain(int First, int Last, int32_t Steps)
{
  if (First < 0 || Last < First || Last >= rowCount())
    return;
  std::vector<TMarkedPiece> After = FPieces;
  for (int Row = First; Row <= Last; ++Row) {
    int32_t& Gain = After[static_cast<size_t>(Row)].GainSteps;
    // Each piece stops at the limit by itself: with +10 steps, gains of 250 and 3 become 255 and
    // 13, so their distance can shrink there.
    Gain = std::clamp(Gain + Steps, -MostSteps, MostSteps);
  }
  Edit(std::move(After), Steps > 0 ? "Louder" : "Softer");
}

// Sets gains outright, one for each piece in row order, as a single undo step. A list of another
// length cannot be matched to the rows and is ignored.
void TPiecesModel::SetGains(const std::vector<int32_t>& Steps, const QString& What)
{
  if (Steps.size() != FPieces.size())
    return;
  std::vector<TMarkedPiece> After = FPieces;
  for (size_t I = 0; I < After.size(); ++I)
    After[I].GainSteps = std::clamp(Steps[I], -MostSteps, MostSteps);
  Edit(std::move(After), What);
}

void TPiecesModel::SetLoudnessNote(int64_t Start, int64_t End, const QString& Note)
{
  // Kept by the stretch and not by the row: a piece whose edges move no longer finds its note, and
  // undoing the move brings it back. A newer note for the same stretch replaces the old.
  FLoudnessNotes[{Start, End}] = Note;
}

QString TPiecesModel::TimeText(int64_t Sample) const
{
  return FromUtf8(FormatSamples(Sample, FClock.SampleRate));
}

// A typed start or end moves the boundary there, and with it the edge of
// the piece that meets this one, so that pieces that meet keep meeting.
bool TPiecesModel::SetTime(int Row, bool End, const QString& Text)
{
  const auto Time = TryParseCutTime(Text.trimmed().toStdString());
  if (!Time) {
    emit EditRefused(QString("'%1' is not a time (H:MM:SS.mmm, M:SS.mmm or seconds)").arg(Text.trimmed()));
    return false;
  }
  const int64_t Sample = FClock.SampleOf(*Time);
  const auto Boundaries = BoundariesOf(FPieces);
  size_t B = 0;
  // Looks for the boundary at which this row ends or starts. Pieces that meet share one boundary,
  // which is why moving it moves both edges.
  while (B < Boundaries.size() && (End ? Boundaries[B].Ending : Boundaries[B].Starting) != Row)
    ++B;
  if (B == Boundaries.size())
    return false;
  const auto [Low, High] = BoundaryRoom(Boundaries, B, FClock.SampleCount);
  // A time outside the room is refused and not pulled to the limit, so what was typed is never
  // silently changed; both limits themselves are allowed.
  if (Sample < Low || Sample > High) {
    emit EditRefused(QString("Piece %1 can %2 only between %3 and %4")
                         .arg(Row + 1)
                         .arg(End ? "end" : "start")
                         .arg(TimeText(Low), TimeText(High)));
    return false;
  }
  std::vector<TMarkedPiece> After = FPieces;
  ::MoveBoundary(After, B, Sample, FClock.SampleCount);
  Edit(std::move(After), End ? "Type End" : "Type Start");
  return true;
}

// A typed gain goes to the nearest whole step.
bool TPiecesModel::SetGain(int Row, const QString& Text)
{
  const auto Decibels = ParsedDecibels(Text);
  if (!Decibels) {
    emit EditRefused(QString("'%1' is not a gain in dB (such as 3, -4.5 or +1.5 dB)").arg(Text.trimmed()));
    return false;
  }
  // At 1.5 dB a step, 4 dB is 2.67 steps and becomes 3, shown afterwards as "+4.5 dB".
  const int32_t Steps = trimbrook::StepsNearest(*Decibels);
  // Beyond 255 steps, or 382.5 dB, a typed gain is refused, where ChangeGain and SetGains clamp.
  if (Steps < -MostSteps || Steps > MostSteps) {
    emit EditRefused(QString("A gain of %1 dB is beyond what the frames can hold (%2 dB either way)")
                         .arg(*Decibels)
                         .arg(MostSteps * trimbrook::DecibelsPerStep, 0, 'f', 0));
    return false;
  }
  std::vector<TMarkedPiece> After = FPieces;
  After[static_cast<size_t>(Row)].GainSteps = Steps;
  Edit(std::move(After), "Set Gain");
  return true;
}

int TPiecesModel::rowCount(const QModelIndex& Parent) const
{
  // A table has no rows under its cells, so a valid parent gets 0.
  return Parent.isValid() ? 0 : static_cast<int>(FPieces.size());
}

int TPiecesModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TPiecesModel::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid() || Index.row() >= rowCount())
    return {};
  const auto Row = static_cast<size_t>(Index.row());
  const TMarkedPiece& Piece = FPieces[Row];
  const int Column = Index.column();
  // The plain numbers behind the texts, for callers that calculate: samples for the times, steps
  // and not decibels for the gain.
  if (Role == SampleRole) {
    switch (Column) {
    case StartColumn: return QVariant::fromValue<qint64>(Piece.Start);
    case EndColumn: return QVariant::fromValue<qint64>(Piece.End);
    case LengthColumn: return QVariant::fromValue<qint64>(Piece.End - Piece.Start);
    case GainColumn: return Piece.GainSteps;
    default: return {};
    }
  }
  // Both roles give the same text, so an editor opens with what the cell shows. What setData
  // parses must therefore include these forms, "+3.0 dB" with its unit among them.
  if (Role == Qt::DisplayRole || Role == Qt::EditRole) {
    switch (Column) {
    case NumberColumn: return Index.row() + 1;
    case StartColumn: return TimeText(Piece.Start);
    case EndColumn: return TimeText(Piece.End);
    case LengthColumn: return TimeText(Piece.End - Piece.Start);
    case TitleColumn: return FromUtf8(Piece.Title);
    case ArtistColumn: return FromUtf8(Piece.Performer);
    case GainColumn: return GainText(Piece.GainSteps);
    case FileColumn: return FromUtf8(FFileNames[Row]);
    default: return {};
    }
  }
  // The comparison relies on number, start, end and length being the first four columns.
  if (Role == Qt::TextAlignmentRole && (Column <= LengthColumn || Column == GainColumn))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (Role == Qt::ForegroundRole && Column == FileColumn && FSameNameAs[Row] >= 0)
    return QBrush(ProblemColour);
  if (Role == Qt::ToolTipRole) {
    switch (Column) {
    case StartColumn: return QString("Sample %1; type a time to the millisecond").arg(Piece.Start);
    case EndColumn: return QString("Sample %1 (the first one not in the piece)").arg(Piece.End);
    case ArtistColumn: return QString("Empty: the album's artist");
    case GainColumn: {
      QString Tip = StepsTip(Piece.GainSteps) + "; type dB, which go to the nearest step";
      // Found only if the piece has exactly the edges the note was stored under.
      if (const auto Note = FLoudnessNotes.find({Piece.Start, Piece.End}); Note != FLoudnessNotes.end())
        Tip += "\n" + Note->second;
      return Tip;
    }
    case FileColumn:
      if (FSameNameAs[Row] >= 0)
        return QString("Piece %1 has this name too").arg(FSameNameAs[Row] + 1);
      return {};
    default: return {};
    }
  }
  return {};
}

// Returns false for text that was refused and for columns that cannot be edited. True means the
// text was accepted, even if it changed nothing. No dataChanged is emitted here, as SetPieces does
// that when the command runs.
bool TPiecesModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
  if (!Index.isValid() || Role != Qt::EditRole || Index.row() >= rowCount())
    return false;
  switch (Index.column()) {
  case StartColumn: return SetTime(Index.row(), false, Value.toString());
  case EndColumn: return SetTime(Index.row(), true, Value.toString());
  case TitleColumn:
  case ArtistColumn: {
    std::vector<TMarkedPiece> After = FPieces;
    // Refers into the copy, so it must be written before After is moved away. Clearing the artist
    // is allowed and brings the album's back into the file name.
    TMarkedPiece& Piece = After[static_cast<size_t>(Index.row())];
    (Index.column() == TitleColumn ? Piece.Title : Piece.Performer) = Value.toString().trimmed().toStdString();
    Edit(std::move(After), Index.column() == TitleColumn ? "Rename Piece" : "Set Artist");
    return true;
  }
  case GainColumn: return SetGain(Index.row(), Value.toString());
  default: return false;
  }
}

Qt::ItemFlags TPiecesModel::flags(const QModelIndex& Index) const
{
  Qt::ItemFlags Flags = QAbstractTableModel::flags(Index);
  // These have to be the columns that setData handles, or a cell would open an editor whose text
  // is then rejected.
  switch (Index.column()) {
  case StartColumn:
  case EndColumn:
  case TitleColumn:
  case ArtistColumn:
  case GainColumn: return Flags | Qt::ItemIsEditable;
  default: return Flags;
  }
}

QVariant TPiecesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  // In the order of the column numbers, which index it directly.
  static const char* const Titles[ColumnCount] = {"#",     "Start",  "End",  "Length",
                                                  "Title", "Artist", "Gain", "File name"};
  return Section >= 0 && Section < ColumnCount ? QString(Titles[Section]) : QVariant();
}
