#include "silencesnap.h"

#include <algorithm>
#include <optional>

#include "timeparse.h"

namespace {

// A place where the plan cuts: the end of one piece, the start of the
// next, or both where they meet.
struct TSplitPoint {
  int64_t Sample = 0;
  std::optional<size_t> Ends, Starts;  // the pieces it ends and starts
};

std::vector<TSplitPoint> PointsOf(const TSplitPlan& Plan, const TSourceClock& Clock)
{
  std::vector<TSplitPoint> Points;
  const auto& Pieces = Plan.Pieces;
  for (size_t i = 0; i < Pieces.size(); ++i) {
    if (i > 0 && Pieces[i - 1].End == Pieces[i].Start) {
      Points.back().Starts = i;  // the point that ends the piece before
    } else if (Pieces[i].Start > 0) {
      Points.push_back({Pieces[i].Start, std::nullopt, i});
    }
    if (Pieces[i].End < Clock.SampleCount)
      Points.push_back({Pieces[i].End, i, std::nullopt});
  }
  return Points;
}

int64_t Distance(int64_t Sample, const TSilence& Silence)
{
  if (Sample < Silence.Start)
    return Silence.Start - Sample;
  return Sample > Silence.End ? Sample - Silence.End : 0;
}

const TSilence* NearestSilence(int64_t Sample, const std::vector<TSilence>& Silences, int64_t Window)
{
  const TSilence* Nearest = nullptr;
  for (const auto& Silence : Silences)
    if (Distance(Sample, Silence) <= Window && (!Nearest || Distance(Sample, Silence) < Distance(Sample, *Nearest)))
      Nearest = &Silence;
  return Nearest;
}

// Whether point At may move to Sample: not past the points next to it, and
// onto one only where a gap between two pieces closes (the end of one and
// the start of the next meet); no piece may become empty.
bool Fits(int64_t Sample, const std::vector<TSplitPoint>& Points, size_t At, const TSourceClock& Clock)
{
  const TSplitPoint& Point = Points[At];
  const TSplitPoint* Before = At > 0 ? &Points[At - 1] : nullptr;
  const TSplitPoint* After = At + 1 < Points.size() ? &Points[At + 1] : nullptr;
  const int64_t Low = Before ? Before->Sample : 0;
  const int64_t High = After ? After->Sample : Clock.SampleCount;
  const bool MayMeetLow = !(Before && Before->Starts) && !Point.Ends;
  const bool MayMeetHigh = !Point.Starts && !(After && After->Ends);
  return (Sample > Low || (Sample == Low && MayMeetLow)) && (Sample < High || (Sample == High && MayMeetHigh));
}

std::string Described(const TSplitPoint& Point, const TSplitPlan& Plan)
{
  const size_t Piece = Point.Starts ? *Point.Starts : *Point.Ends;
  std::string Text = "The " + std::string(Point.Starts ? "start" : "end") + " of piece " + std::to_string(Piece + 1);
  if (!Plan.Pieces[Piece].Title.empty())
    Text += " (" + Plan.Pieces[Piece].Title + ")";
  return Text;
}

}  // namespace

std::vector<std::string> SnapToSilences(TSplitPlan& Plan, const std::vector<TSilence>& Silences, int64_t Window,
                                        const TSourceClock& Clock)
{
  const auto Time = [&](int64_t Sample) { return FormatSamples(Sample, Clock.SampleRate); };
  auto Points = PointsOf(Plan, Clock);
  std::vector<std::string> Report;
  for (size_t i = 0; i < Points.size(); ++i) {
    auto& Point = Points[i];
    const TSilence* Silence = NearestSilence(Point.Sample, Silences, Window);
    if (!Silence) {
      Report.push_back(Described(Point, Plan) + " stays at " + Time(Point.Sample) + ": no silence within " +
                       Time(Window));
    } else if (const int64_t Middle = Silence->Start + (Silence->End - Silence->Start) / 2;
               !Fits(Middle, Points, i, Clock)) {
      Report.push_back(Described(Point, Plan) + " stays at " + Time(Point.Sample) + ": the silence from " +
                       Time(Silence->Start) + " to " + Time(Silence->End) + " lies beyond the point next to it");
    } else if (Middle != Point.Sample) {
      Report.push_back(Described(Point, Plan) + " moves from " + Time(Point.Sample) + " to " + Time(Middle) +
                       ", the middle of the silence from " + Time(Silence->Start) + " to " + Time(Silence->End));
      Point.Sample = Middle;
    }
    if (Point.Ends)
      Plan.Pieces[*Point.Ends].End = Point.Sample;
    if (Point.Starts)
      Plan.Pieces[*Point.Starts].Start = Point.Sample;
  }
  return Report;
}
