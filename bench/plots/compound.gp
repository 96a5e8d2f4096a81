# The compound rows: nanoseconds per member against the number of members,
# for the lookup, its contract by hand and the floors under them, and the
# goals. Called by bench/run with
#   gnuplot -e "data='DIR/compound'; out='FILE.svg'" bench/plots/compound.gp
load "bench/plots/style.gp"
set title "Compound lookup: nanoseconds per member, the lookup against its contract\nwritten by hand and the floors beneath it (median and quartiles)"
set xlabel "members"
set ylabel "ns per member"
set logscale x 10
set format x "10^{%T}"
set xrange [5:2000000]
set yrange [0:*]
plot for [i=0:measured_blocks-1] measured index i \
       using (apart($1, i)):2:3:4 with yerrorlines lw 2 pt 7 ps 0.7 \
       lc rgb word(colours, i + 1) title columnheader(1), \
     for [i=0:anchor_blocks-1] anchors index i \
       using (apart($1, measured_blocks + i)):2:3:4 with yerrorlines dt 2 lw 1.5 pt 6 ps 0.8 \
       lc rgb word(colours, measured_blocks + i + 1) title columnheader(1), \
     for [i=0:goal_blocks-1] goals index i using 1:2 with linespoints dt i + 3 lw 2.5 \
       pt 12 ps 0.8 lc rgb "#000000" title columnheader(1)
