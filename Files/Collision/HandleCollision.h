// The collision pass of one step: finds the overlapping instances whose
// objects have a collision event for each other, puts solid ones back where
// they were and runs both collision events of every pair.
//
// Order is part of the game's behaviour (replays and rollback repeat it):
// testers are taken in test-list order (most recently marked first), each
// tester's partners in tree order, each unordered pair once per pass, and
// both events of a pair run before the next pair.
#pragma once

void HandleCollision();
