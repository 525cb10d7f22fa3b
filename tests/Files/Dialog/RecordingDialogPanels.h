// Dialog panels for tests: every show is written down and left unanswered,
// so the test answers it through InputQuery as the player would; file
// pickers answer the path the test sets.
#pragma once

#include <string>
#include <vector>

#include "Files/Dialog/DialogPanels.h"

class RecordingDialogPanels : public IDialogPanels {
 public:
  RecordingDialogPanels() { DialogPanels_Set(this); }
  ~RecordingDialogPanels() override { DialogPanels_Set(nullptr); }
  RecordingDialogPanels(const RecordingDialogPanels&) = delete;
  RecordingDialogPanels& operator=(const RecordingDialogPanels&) = delete;

  struct Shown {
    std::string kind;  // "input", "question", "message", "login", "modal"
    int id;
    std::string caption;
    std::string text;
    std::string extra;  // an input's default, a login's password
  };

  void ShowInput(const char* caption, const char* prompt, const char* defaultText, int id) override {
    shown.push_back({"input", id, Str(caption), Str(prompt), Str(defaultText)});
  }
  void ShowQuestion(const char* caption, const char* text, int id) override {
    shown.push_back({"question", id, Str(caption), Str(text), ""});
  }
  void ShowMessage(const char* caption, const char* text, int id) override {
    shown.push_back({"message", id, Str(caption), Str(text), ""});
  }
  void ShowLogin(const char* userName, const char* password, int id) override {
    shown.push_back({"login", id, Str(userName), "", Str(password)});
  }
  void ShowModalMessage(const char* text) override { shown.push_back({"modal", -1, "", Str(text), ""}); }
  std::string PickFile(bool save, const char* filter, const char* defaultName, const char* directory,
                       const char* title) override {
    shown.push_back(
        {save ? "save" : "open", -1, Str(title), Str(filter), Str(defaultName) + "|" + Str(directory)});
    return pickedPath;
  }

  std::vector<Shown> shown;
  std::string pickedPath;

 private:
  static std::string Str(const char* text) { return text != nullptr ? text : "<null>"; }
};
