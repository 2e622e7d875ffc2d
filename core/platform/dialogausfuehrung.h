#pragma once

#include <QDialog>
#include <functional>
#include <optional>

// Runs a modal dialog of the program: exec(), unless a DialogAntwort for the
// dialog's class is in scope, which then plays the user (the innermost one
// for that class wins). Every modal dialog of the workbench goes through here,
// so a test answers all of them the same way.
int DialogAusfuehren(QDialog &dialog);

// The untyped part of DialogAntwort: registers an answer for its lifetime.
class DialogAntwortBasis
{
public:
    DialogAntwortBasis(const DialogAntwortBasis &) = delete;
    DialogAntwortBasis &operator=(const DialogAntwortBasis &) = delete;

protected:
    // The result for a dialog this answer applies to; nothing for others.
    using Antwort = std::function<std::optional<int>(QDialog &)>;
    explicit DialogAntwortBasis(Antwort antwort);
    ~DialogAntwortBasis();

private:
    friend int DialogAusfuehren(QDialog &dialog);
    Antwort m_antwort;
};

// Answers the dialogs of class D run while it lives, in place of exec(): the
// function sets what a user would and returns the dialog's result. Restores
// the answers before it (or the user) when it goes out of scope.
//
//     DialogAntwort<THistoryDefForm> archiv([](THistoryDefForm &d) { …; return int(QDialog::Accepted); });
template<class D>
class DialogAntwort : private DialogAntwortBasis
{
public:
    explicit DialogAntwort(std::function<int(D &)> antwort)
        : DialogAntwortBasis([a = std::move(antwort)](QDialog &dialog) -> std::optional<int> {
              if (D *d = dynamic_cast<D *>(&dialog))
                  return a(*d);
              return std::nullopt;
          })
    {
    }
};
