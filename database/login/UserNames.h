#pragma once

#include <QString>

// The one rule by which the users window and the login tell user names apart.
//
// Two names are the same name when their keys are equal: the name without
// the blanks around it, in Unicode compatibility form (NFKC: a full-width
// "Ａ" is "A", a letter with a separate accent is the letter with the accent
// in one), with letter case folded ("Carol" and "CAROL" are one name; the
// dotless "ı" is a letter of its own, not "i"), and in compatibility form
// again. The administrator's name counts like any user's: no user may have
// a name whose key is the administrator's.
//
// A name is refused when it holds a character that cannot be seen or that
// ends a line: control characters, format characters (a zero-width space, a
// direction mark), line and paragraph separators, private-use, unassigned
// and lone surrogate code points, and the other code points Unicode marks as
// default-ignorable (variation selectors, fillers); and when it is longer
// than every place that keeps a user name holds.
namespace UserNames {

// The key two names are compared by.
QString key(const QString &name);

// True when the name holds a character that cannot be seen (see above).
bool hasInvisible(const QString &name);

// The longest name every place that keeps a user name holds (the users'
// names, the administrator's name, the name in the event log), in the
// characters the program counts.
int maxLength();

}
