#pragma once
// The floor for the windows: the same widgets as the quiz window and the flag picker, with the
// same geometry, texts and fonts, built in code and nothing else: no design properties read, no
// label fitting, no tables, no quiz set-up, no icon, no translation.
#include <QDialog>
#include <QMainWindow>
#include <memory>

namespace bare {

std::unique_ptr<QMainWindow> BuildQuizWindow();

// In barepicker.cpp: its cells are the program's image cells.
std::unique_ptr<QDialog> BuildPicker(QWidget *parent);

} // namespace bare
