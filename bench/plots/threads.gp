# The thread rows: each path's slowest thread against one thread alone, by
# thread count, with its quartiles. Called by bench/run with
#   gnuplot -e "data='DIR/threads.dat'; out='FILE.svg'" bench/plots/threads.gp
# where each block of the data (two blank lines apart) is one path: a title
# line, then "threads ratio low high" rows.
set terminal svg size 800,480 dynamic font "sans,12"
set output out
set title "Threads, pinned one per core: slowest thread against one thread alone"
set xlabel "threads"
set ylabel "ratio (median, quartiles)"
set key outside right top noenhanced
set grid
set logscale x 2
set xtics (1, 2, 4, 8, 16, 32)
plot for [i=0:*] data index i using 1:2:3:4 with yerrorlines title columnheader(1)
