# What the plots share, loaded by each: an opaque white page, colours of at
# least 4.5:1 contrast against it, and the three kinds of line. Each plot
# is called with data='DIR/NAME', whose three files hold its blocks (two
# blank lines apart, each a title line, then "x median low high" rows):
#   NAME.dat          what is measured: solid lines, filled points, quartiles
#   NAME-anchors.dat  its anchors and floors: dashed, open points
#   NAME-goals.dat    the goals: dotted black lines
set terminal svg size 860,600 dynamic font "sans,12" background rgb "white"
set output out
colours = "#0b5394 #a61c00 #38761d #7f6000 #674ea7 #00695c #c2185b #b45f06 #444444"
measured = data.".dat"
anchors = data."-anchors.dat"
goals = data."-goals.dat"
lines = measured_blocks + anchor_blocks
# Each line a little apart from the others along x, so that the quartiles
# of lines that meet stay apart: a factor, on a logarithmic axis.
apart(x, line) = x * (1 + 0.035 * (line - (lines - 1) / 2.0))
set key outside bottom center horizontal maxcols 3 font ",10" noenhanced spacing 1.1
set grid lc rgb "#d0d0d0"
set border lc rgb "#000000"
set bars small
