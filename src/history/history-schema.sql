-- The result history as this program creates it. Compiled in; every new history starts from
-- this text, and the user_version at its end is the schema version the program writes. A file
-- of an older version is upgraded in code to what this text makes. The program splits it at
-- semicolons: none may appear inside a statement.

-- Preferences kept with the history itself, such as whether to keep one at all.
CREATE TABLE settings (
    key TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
);

-- One finished run. moment: UTC, ISO 8601 with milliseconds and a Z, so that text order is
-- time order. utc_offset: seconds east of UTC where the run ended. version: of the program.
CREATE TABLE runs (
    id INTEGER PRIMARY KEY,
    moment TEXT NOT NULL,
    utc_offset INTEGER NOT NULL,
    version TEXT NOT NULL
);
CREATE INDEX runs_by_moment ON runs (moment);

-- The ticked chakras of a run (0 Root .. 6 Crown), each with its tally and state.
CREATE TABLE chakras (
    run INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
    chakra INTEGER NOT NULL CHECK (chakra BETWEEN 0 AND 6),
    tally INTEGER NOT NULL,
    state TEXT NOT NULL CHECK (state IN ('UnderActive', 'Open', 'OverActive')),
    PRIMARY KEY (run, chakra)
) WITHOUT ROWID;

-- The asked questions of a run by position: the question's number in the bank, its text and
-- the answer given ('Yes', 'No' or 'Not Sure').
CREATE TABLE answers (
    run INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    question INTEGER NOT NULL,
    text TEXT NOT NULL,
    answer TEXT NOT NULL,
    PRIMARY KEY (run, position)
) WITHOUT ROWID;

PRAGMA user_version = 1;
