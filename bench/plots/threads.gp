# The thread rows: each path's slowest thread against one thread alone, by
# thread count, with its quartiles, and the goal. Called by bench/run with
#   gnuplot -e "data='DIR/threads'; out='FILE.svg'" bench/plots/threads.gp
load "bench/plots/style.gp"
set title "Threads pinned one per core: the slowest thread's time per call\nagainst one thread alone's (median and quartiles of the rounds)"
set xlabel "threads"
set ylabel "slowest thread's time per call / one thread alone's"
set logscale x 2
set xtics () 
set yrange [0.8:*]
plot for [i=0:measured_blocks-1] measured index i \
       using (apart($1, i)):2:3:4 with yerrorlines lw 2 pt 7 ps 0.7 \
       lc rgb word(colours, i + 1) title columnheader(1), \
     for [i=0:anchor_blocks-1] anchors index i \
       using (apart($1, measured_blocks + i)):2:3:4 with yerrorlines dt 2 lw 1.5 pt 6 ps 0.8 \
       lc rgb word(colours, measured_blocks + i + 1) title columnheader(1), \
     goals index 0 using 1:2:xtic(1) with lines dt 3 lw 2.5 lc rgb "#000000" title columnheader(1)
