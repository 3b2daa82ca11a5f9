// A processing window that shows nothing and says yes to every question, for
// the benchmarks that run the engine.
#pragma once

#include <cstdlib>
#include <string>

#include "splitter/engine/main_form/main_view.h"

namespace bench_support {

// Every display and progress method does nothing and Caption returns an empty string, so the
// engine's calls to its view add no work to a timed run.
class TQuietView : public splitter::TMainView {
 public:
  std::string Caption() const override { return {}; }
  void SetCaption(const std::string&) override {}
  void SetLabelText(const std::string&) override {}
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
  void StepProgressBy(int) override {}
  void HideProgress() override {}
  void ProcessMessages() override {}
  void Pause(unsigned) override {}
  void ShowInformation(const std::string&) override {}
  bool Confirm(const std::string&, splitter::TConfirmButtons) override { return true; }
  bool WarnOkCancel(const std::string&) override { return true; }
  void ShowErrorBox(const std::string&) override {}
  // No dialog exists to hand back, so an engine path that asks for the open dialog ends the
  // process instead of going on.
  common::TOpenDialog& OpenDialog1() override { std::abort(); }
  void Invalidate() override {}
  void Close() override {}
  // Aborts, so the call never returns, as its noreturn attribute requires.
  [[noreturn]] void QuitProgram() override { std::abort(); }
  void SetTimerInterval(unsigned) override {}
  void SetTimerEnabled(bool) override {}
};

}  // namespace bench_support
