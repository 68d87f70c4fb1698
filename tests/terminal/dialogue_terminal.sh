#!/usr/bin/env bash
# The dialogue under a pseudo-terminal, questions and answers as a user meets
# them.
#
# Usage: dialogue_terminal.sh PATH/TO/egyptiens
source "$(dirname "$0")/commun.sh"
demarrer "$(realpath "$1")"

# 1/2 in three terms of Type 2, two per page, then all; a refused answer on
# the way; a second calculation; the end.
repondre "$EXPLICATIONS" 0
repondre "$ORDRE" 3
repondre '   P  ? : ' 1
repondre '   Q  ? : ' abc
repondre '   Q  ? : ' 2
repondre "$TYPE" 2
repondre "$PARITE" 0
repondre "$MINIMUM" 0
repondre "$MAXIMUM" 0
repondre "$K_PREMIER" 2
repondre "$K_PAGE" 0
repondre "$FIN" 1
repondre "$ORDRE" 0
repondre '   P  ? : ' 4
repondre '   Q  ? : ' 5
repondre "$TYPE" 1
repondre "$PARITE" 0
repondre "$MINIMUM" 0
repondre "$MAXIMUM" 0
repondre '   Minimum pour n (>1) / [0] sinon ? : ' 0
repondre '   Maximum pour n (>1) / [0] sinon ? : ' 0
repondre "$K_PREMIER" 0
repondre "$FIN" 0
attendre_statut 0

verifier_lignes '1  :  4  |  6  |  12  |' '2  :  4  |  5  |  20  |' '6  :  3  |  7  |  42  |' \
  '   Il faut au minimum   3   fractions.' '2  :  2  |  4  |  20  |'
echo "OK"
