# The compound rows: nanoseconds per member against the number of members,
# for the lookup, its contract by hand and the floors under them. Called by
# bench/run with
#   gnuplot -e "data='DIR/compound.dat'; out='FILE.svg'" bench/plots/compound.gp
# where each block of the data (two blank lines apart) is one contender: a
# title line, then "members ns_per_member low high" rows.
set terminal svg size 800,480 dynamic font "sans,12"
set output out
set title "Compound lookup: cost per member"
set xlabel "members"
set ylabel "ns per member (median, quartiles)"
set key outside right top noenhanced
set grid
set logscale x 10
set format x "%.0f"
set yrange [0:*]
plot for [i=0:*] data index i using 1:2:3:4 with yerrorlines title columnheader(1)
